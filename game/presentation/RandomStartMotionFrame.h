#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Starts its object's animation at a random moment, so that copies of one animation do not
// move in step.
class RandomStartMotionFrame : public Component {
public:
    void Start() override;

    static void Describe(TypeBuilder<RandomStartMotionFrame>& t);

private:
    std::string _startMotionName;
};
