/*
 * Runs a BaseAttackAlert frame by frame in a bare world and checks how long its alert object stays
 * active. AlertScene wires the component before it wakes, then the tests mix ShowAlert calls with
 * quarter-second frames. The recurring point is the boundary: the alert is still up in the frame
 * where the countdown reaches zero and goes down in the one after. The last test goes through the
 * level loader instead, to check that a missing alert object is reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/presentation/BaseAttackAlert.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace base_attack_alert_test {

namespace {

// Quarter-second frames keep the countdown exact in binary floating point.
constexpr float kDt = 0.25f;

// Returns a live reference into the component, so the same helper both reads and sets a private
// field. F has to be the field's exact type, because the cast from void* checks nothing.
template <class F, class T>
F& FieldOf(T* c, const char* name) {
    const FieldInfo* f = c->type()->FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return *static_cast<F*>(f->access(static_cast<void*>(c)));
}

struct AlertScene {
    World w;
    GameObject* alertObject = nullptr;
    BaseAttackAlert* alert = nullptr;

    explicit AlertScene(float startValue) {
        {
            // Holds activation back while the two fields are written; the inner block ends the
            // deferral before the roots are activated below.
            World::DeferActivation defer(w);
            alertObject = w.CreateObject("Alert");
            GameObject* holder = w.CreateObject("AlertHolder");
            alert = holder->AddComponent<BaseAttackAlert>();
            FieldOf<float>(alert, "m_remainingTime") = startValue;
            FieldOf<Ref<GameObject>>(alert, "_alertObject") = Ref<GameObject>(alertObject);
        }
        for (GameObject* root : w.Roots()) w.Activate(root);
    }
    void Steps(int n) {
        for (int k = 0; k < n; ++k) w.Step(kDt);
    }
};

TEST(BaseAttackAlert, IsTheSingletonOnceEnabled) {
    AlertScene s(0);
    EXPECT_EQ(BaseAttackAlert::Instance.get(), s.alert);
}

TEST(BaseAttackAlert, TwoCallsTwoSecondsApartKeepTheAlertUpForFiveSeconds) {
    AlertScene s(0);
    s.Steps(1);
    ASSERT_FALSE(s.alertObject->activeSelf());

    s.alert->ShowAlert();
    EXPECT_TRUE(s.alertObject->activeSelf());
    s.Steps(8);  // 2 seconds
    EXPECT_TRUE(s.alertObject->activeSelf());
    s.alert->ShowAlert();
    // The second call sets the time back to 3 rather than adding to the 1 second left: 12 x 0.25
    // uses up exactly 3, where a sum of 4 would leave 1.
    s.Steps(12);  // 3 more seconds: the remaining time has just reached 0
    EXPECT_TRUE(s.alertObject->activeSelf());
    EXPECT_FLOAT_EQ(FieldOf<float>(s.alert, "m_remainingTime"), 0);
    s.Steps(1);
    EXPECT_FALSE(s.alertObject->activeSelf());
}

TEST(BaseAttackAlert, WithoutCallsHidesInTheFirstFrameWithNoTimeLeft) {
    struct Case {
        float startValue;
        int framesStillShown;  // frames after which the alert is still up
    };
    // From 0.5, two frames count down to 0 with the alert up and the third hides it. A start of 0
    // or below hides it in the very first frame.
    for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{0.5f, 2}, Case{1, 4}}) {
        AlertScene s(c.startValue);
        s.Steps(c.framesStillShown);
        EXPECT_TRUE(s.alertObject->activeSelf()) << "start " << c.startValue;
        s.Steps(1);
        EXPECT_FALSE(s.alertObject->activeSelf()) << "start " << c.startValue;
    }
}

TEST(BaseAttackAlert, ShowAlertReactivatesAHiddenAlert) {
    AlertScene s(0);
    s.Steps(3);
    ASSERT_FALSE(s.alertObject->activeSelf());
    s.alert->ShowAlert();
    // 11 x 0.25 = 2.75 of the 3 seconds, so one frame's worth is left.
    s.Steps(11);
    EXPECT_TRUE(s.alertObject->activeSelf());
    EXPECT_FLOAT_EQ(FieldOf<float>(s.alert, "m_remainingTime"), 0.25f);
}


bool AnyLineNames(const std::vector<std::string>& errors, const std::string& field) {
    for (auto& e : errors)
        if (e.find(field) != std::string::npos) return true;
    return false;
}

TEST(BaseAttackAlert, ALevelWithoutTheAlertObjectDoesNotLoad) {
    auto errors = LoadErrors(R"({"objects": [{"id": "alert", "components": [{"type": "BaseAttackAlert", "m_remainingTime": 1}]}]})");
    EXPECT_TRUE(AnyLineNames(errors, "_alertObject")) << ::testing::PrintToString(errors);
}

}  // namespace

}  // namespace base_attack_alert_test
