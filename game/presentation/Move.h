#pragma once
#include "engine/core/Vector3.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Slides its object sideways one `spacing` per key press (D to -x, A to +x), gliding to the
// new spot at `speed` units per second.
class Move : public Component {
public:
    float speed = 1.5f;
    float spacing = 1;

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<Move>& t);

private:
    Vector3 pos;
};
