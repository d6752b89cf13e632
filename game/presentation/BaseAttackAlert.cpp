/*
 * Runs the alert as a countdown: ShowAlert sets the time and shows the object, and Update counts
 * down and hides it.
 */
#include "game/presentation/BaseAttackAlert.h"

#include "engine/scene/World.h"

STONEWOOD_COMPONENT(BaseAttackAlert, "BaseAttackAlert");

Ref<BaseAttackAlert> BaseAttackAlert::Instance;

void BaseAttackAlert::Describe(TypeBuilder<BaseAttackAlert>& t) {
    t.Field("m_remainingTime", &BaseAttackAlert::m_remainingTime)
        .Doc("Seconds the alert stays up (the level's value is where it starts)");
    t.Field("_alertObject", &BaseAttackAlert::_alertObject).Required().Doc("The alert shown when the player's base is attacked");
    t.Method("ShowAlert", &BaseAttackAlert::ShowAlert);
}

void BaseAttackAlert::OnEnable() { Instance = this; }

void BaseAttackAlert::Update() {
    // Runs on every frame once the time is used up, so the object is kept hidden until the next
    // ShowAlert.
    if (m_remainingTime <= 0) {
        if (_alertObject) _alertObject->SetActive(false);
    } else {
        m_remainingTime -= Time::deltaTime();
    }
}

void BaseAttackAlert::ShowAlert() {
    // Sets the time and does not add to it: hits at 0 s and 2 s hide the alert at about 5 s, not 6
    // s.
    m_remainingTime = kAlertSeconds;
    if (_alertObject) _alertObject->SetActive(true);
}
