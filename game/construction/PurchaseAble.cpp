#include "game/construction/PurchaseAble.h"

STONEWOOD_RECORD(PurchaseAble);

void PurchaseAble::Describe(TypeBuilder<PurchaseAble>& t) {
    t.Field("done", &PurchaseAble::done);
    t.Field("requiredStone", &PurchaseAble::requiredStone);
    t.Field("requiredWood", &PurchaseAble::requiredWood);
    t.Field("recievedStones", &PurchaseAble::recievedStones);
    t.Field("recievedWoods", &PurchaseAble::recievedWoods);
    t.Field("onDone", &PurchaseAble::onDone);
    t.Field("onRecievedRequiredWoods", &PurchaseAble::onRecievedRequiredWoods);
    t.Field("onRecievedRequiredStones", &PurchaseAble::onRecievedRequiredStones);
}
