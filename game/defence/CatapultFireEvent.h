#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

class Catapult;

// Sits on the catapult's animated model, where the "Fire" animation's release event lands, and
// passes that event on to the catapult.
class CatapultFireEvent : public Component {
public:
    Ref<Catapult> catapult;

    void Fire();

    static void Describe(TypeBuilder<CatapultFireEvent>& t);
};
