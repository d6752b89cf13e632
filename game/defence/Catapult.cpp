#include "game/defence/Catapult.h"

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/characters/HealthBar.h"
#include "game/construction/Building.h"

STONEWOOD_COMPONENT(Catapult, "Catapult");

void Catapult::Describe(TypeBuilder<Catapult>& t) {
    t.Field("active", &Catapult::active);
    t.Field("teamId", &Catapult::teamId);
    t.Field("health", &Catapult::health);
    t.Field("healthBar", &Catapult::healthBar);
    t.Field("countDownTimer", &Catapult::countDownTimer);
    t.Field("counterObj", &Catapult::counterObj);
    t.Field("_fireballPrefab", &Catapult::_fireballPrefab);
    t.Field("_firingTransform", &Catapult::_firingTransform);
    t.Field("_catapultAnimator", &Catapult::_catapultAnimator);
    t.Field("_lookSpeed", &Catapult::_lookSpeed);
    t.State("_target", &Catapult::_target);
    t.Field("team1Buildings", &Catapult::team1Buildings);
    t.Field("team2Buildings", &Catapult::team2Buildings);
    t.State("m_attackDelay", &Catapult::m_attackDelay);
    t.Field("onFiring", &Catapult::onFiring);
    t.Field("onDeath", &Catapult::onDeath);
    t.Field("onBeingReset", &Catapult::onBeingReset);
    t.State("_triggerReset", &Catapult::_triggerReset);
    t.State("m_remainedToSpawn", &Catapult::m_remainedToSpawn);
    t.Method("TakeDamage", &Catapult::TakeDamage);
    t.Method("Death", &Catapult::Death);
    t.Method("Fire", &Catapult::Fire);
}

void Catapult::TakeDamage(int damageValue) { health -= damageValue; }
void Catapult::Death() { active = false; }
void Catapult::SetTarget(Building* building) { _target = building; }
void Catapult::Fire() {}
