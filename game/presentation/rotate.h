#pragma once
#include "engine/core/Quaternion.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Spins its object about the world axes by a fixed number of degrees every frame. The amount
// is per frame, not per second, so the spin follows the frame rate.
class rotate : public Component {
public:
    float XSpeed = 2;
    float YSpeed = 2;
    float ZSpeed = 2;

    void Update() override;

    static void Describe(TypeBuilder<rotate>& t);

private:
    // The turn of the last frame and the speeds it was made from: the same speeds give the same
    // turn, so its sines and cosines are worked out once.
    float m_turnFor[3] = {};
    Quaternion m_turn = Quaternion::Euler(0, 0, 0);
};
