/*
 * Registers the price, payment counts and hooks of one building stage under their field names. The
 * record only holds data: whoever owns the stage counts the payments and fires the hooks.
 */
#include "game/construction/PurchaseAble.h"

STONEWOOD_RECORD(PurchaseAble);

void PurchaseAble::Describe(TypeBuilder<PurchaseAble>& t) {
    // Nothing in this record derives done from the counts, so a stage marked done in the level can
    // still show 0 paid.
    t.Field("done", &PurchaseAble::done).Doc("True once this stage is paid in full; set it in the level for a building that starts built");
    t.Field("requiredStone", &PurchaseAble::requiredStone).Doc("Stones this stage costs; 0 for none");
    t.Field("requiredWood", &PurchaseAble::requiredWood).Doc("Woods this stage costs; 0 for none");
    t.Field("recievedStones", &PurchaseAble::recievedStones)
        .Doc("Stones paid so far; back to 0 when the building is destroyed");
    t.Field("recievedWoods", &PurchaseAble::recievedWoods)
        .Doc("Woods paid so far; back to 0 when the building is destroyed");
    t.Field("onDone", &PurchaseAble::onDone).Doc("Fired when the stage is finished");
    t.Field("onRecievedRequiredWoods", &PurchaseAble::onRecievedRequiredWoods)
        .Doc("Fired on every payment step that finds the wood already paid");
    t.Field("onRecievedRequiredStones", &PurchaseAble::onRecievedRequiredStones)
        .Doc("Fired on every payment step that finds the stone already paid");
}
