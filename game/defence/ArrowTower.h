#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

// Editor marker: the radius of the attack-range sphere drawn around a tower while a level is
// edited. It plays no part in the game.
class ArrowTower : public Component {
public:
    float attackRange() const { return _attackRange; }

    static void Describe(TypeBuilder<ArrowTower>& t);

private:
    float _attackRange = 0;
};
