#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// An arrow: flies straight along the forward it was launched with and hurts every character it
// touches, friend or foe, for 25. It is not used up by a hit; the template decides how long it
// lives.
class ArrowProjectile : public Component {
public:
    float speed = 5;

    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    static void Describe(TypeBuilder<ArrowProjectile>& t);
};
