/*
 * Checks the knock-out, countdown and restore that ArrowTower2 and Catapult share through
 * RestorableDefence. Each test runs its whole sequence once per entry of kDefences, on a fresh
 * scene, and reaches the structure through the base type. Event hooks count knock-outs and
 * restores on a probe, while health, slider, countdown and text are read directly. The first Step
 * has to come before any damage, since that frame restores the structure and counts as the first
 * reset.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/defence/ArrowTower2.h"
#include "game/defence/Catapult.h"
#include "game/defence/RestorableDefence.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace restorable_defence_test {

// Counts the knock-outs and restores of the structure under test.
class RestorableDefenceTestProbe : public Component {
public:
    int deaths = 0, resets = 0;
    void Died() { ++deaths; }
    void Reset() { ++resets; }
    static void Describe(TypeBuilder<RestorableDefenceTestProbe>& t) {
        t.Method("Died", &RestorableDefenceTestProbe::Died);
        t.Method("Reset", &RestorableDefenceTestProbe::Reset);
    }
};
STONEWOOD_COMPONENT(RestorableDefenceTestProbe, "RestorableDefenceTestProbe");

namespace {

// Both structures, idle: an unhired tower and an unowned catapult, so that only the knock-out
// and the restore act.
struct DefenceCase {
    const char* type;
    // JSON fields that only this type needs, pasted as they stand into its component, so they
    // carry neither a leading nor a trailing comma.
    const char* ownFields;
};
const DefenceCase kDefences[] = {
    {"ArrowTower2", R"("_projectilePrefab": "templates/rdShot", "_firingTransform": "#d")"},
    {"Catapult", R"("_fireballPrefab": "templates/rdShot", "_firingTransform": "#d", "_catapultAnimator": "#d:Animator")"},
};

// A bare object is enough to fill the prefab reference, because no shot is launched in these
// tests.
const std::map<std::string, std::string> kTemplates = {{"templates/rdShot", R"({"name": "Shot"})"}};

// Health starts at 40 and the slider at 30, so a health of 100 after the first frame can only come
// from the restore. The Animator on "d" is there for the catapult's reference; the tower's fields
// do not use it.
std::string DefenceScene(const DefenceCase& c) {
    return std::string(R"({"objects": [
      {"id": "probe", "components": [{"type": "RestorableDefenceTestProbe"}]},
      {"id": "hb", "components": [{"type": "Slider", "maxValue": 100, "value": 30},
                                  {"type": "HealthBar", "healthSlider": "#hb:Slider"}]},
      {"id": "count", "components": [{"type": "Text"}]},
      {"id": "d", "components": [{"type": "Animator"},
        {"type": ")") + c.type + R"(", "health": 40,
         "healthBar": "#hb:HealthBar", "countDownTimer": "#count:Text", "counterObj": "#count",
         "onDeath": [{"call": "#probe:RestorableDefenceTestProbe.Died"}],
         "onBeingReset": [{"call": "#probe:RestorableDefenceTestProbe.Reset"}], )" +
           c.ownFields + "}]}]}";
}

struct DefenceFixture : SceneFixture {
    explicit DefenceFixture(const DefenceCase& c) : SceneFixture(DefenceScene(c), 1, kTemplates) {}
    RestorableDefence* d() { return Get<RestorableDefence>("d"); }
    RestorableDefenceTestProbe* probe() { return Get<RestorableDefenceTestProbe>("probe"); }
    float Slid() { return Get<Slider>("hb")->value(); }
    // Reads the countdown by its reflected name. The cast is unchecked, so the field has to stay a
    // float; a renamed field throws and fails the test instead of yielding a made-up number.
    float Remaining() {
        for (const FieldInfo* f : d()->type()->AllFields())
            if (f->name == "m_remainedToSpawn") return *static_cast<float*>(f->access(static_cast<void*>(d())));
        throw std::runtime_error("no field m_remainedToSpawn");
    }
};

TEST(RestorableDefence, KnockedOutAtZeroAndRestoredSevenSecondsLater) {
    for (const DefenceCase& c : kDefences) {
        SCOPED_TRACE(c.type);
        DefenceFixture f(c);
        f.Step();
        EXPECT_EQ(f.probe()->resets, 1) << "a fresh structure is restored on its first frame";
        EXPECT_EQ(f.d()->health, 100);
        EXPECT_FALSE(f.Obj("count")->activeSelf());

        // No frame runs between this line and the knock-out, so the structure gets no chance to
        // act while active.
        f.d()->active = true;
        f.d()->TakeDamage(60);
        EXPECT_EQ(f.d()->health, 40);
        EXPECT_FLOAT_EQ(f.Slid(), 40);
        EXPECT_EQ(f.probe()->deaths, 0);
        // 40 - 60 would be -20.
        f.d()->TakeDamage(60);
        EXPECT_EQ(f.d()->health, 0) << "held at 0, not below";
        EXPECT_FLOAT_EQ(f.Slid(), 0);
        EXPECT_FALSE(f.d()->active);
        EXPECT_EQ(f.probe()->deaths, 1);

        f.StepSeconds(3);
        // About 4 s are left at this point. Health is already 0, so even a hit of 5 ends at zero
        // again and sets the countdown back to the full 7.
        f.d()->TakeDamage(5);
        EXPECT_EQ(f.probe()->deaths, 2) << "a hit while down knocks out again";
        EXPECT_FLOAT_EQ(f.Remaining(), 7) << "and restarts the countdown";

        std::vector<std::string> shown;
        // Stops at the second reset, or after 600 frames if none comes. The restoring frame's text
        // is not collected.
        for (int frame = 0; frame < 600 && f.probe()->resets < 2; ++frame) {
            f.Step();
            if (f.probe()->resets < 2) shown.push_back(f.Get<Text>("count")->text);
        }
        ASSERT_EQ(f.probe()->resets, 2);
        // front() and back() are undefined on an empty vector, so the test must stop here if
        // nothing was shown.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "7");
        EXPECT_EQ(shown.back(), "0");
        EXPECT_EQ(f.d()->health, 100);
        EXPECT_FLOAT_EQ(f.Slid(), 100);
        EXPECT_FALSE(f.d()->active) << "restored, not reactivated";
        EXPECT_FALSE(f.Obj("count")->activeSelf());
    }
}

// Death is called directly, without damage, so health stays at 100 while the event, the
// deactivation and the countdown still happen.
TEST(RestorableDefence, DeathKnocksOutWithoutTouchingHealth) {
    for (const DefenceCase& c : kDefences) {
        SCOPED_TRACE(c.type);
        DefenceFixture f(c);
        f.Step();
        f.d()->active = true;
        f.d()->Death();
        EXPECT_EQ(f.probe()->deaths, 1);
        EXPECT_FALSE(f.d()->active);
        EXPECT_EQ(f.d()->health, 100);
        EXPECT_FLOAT_EQ(f.Remaining(), 7);
        // One second more than the countdown; the restore therefore does not depend on health
        // having reached 0.
        f.StepSeconds(8);
        EXPECT_EQ(f.probe()->resets, 2);
    }
}

}  // namespace
}  // namespace restorable_defence_test
