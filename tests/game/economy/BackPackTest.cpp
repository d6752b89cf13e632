/*
 * Checks a player's backpack: its resource counters, one-time milestones, gather animation and
 * display of panels, texts and backgrounds. Scene builds the level as JSON, with a test's
 * additional fields spliced into the BackPack component, and Pack loads it and runs the first
 * frame. Tests then add, request or reset resources and read the results from the counters, the
 * scene objects and a probe that records milestone marks. The untouched text "?" and the short
 * "Gather" state serve to show whether a call redrew the display or played the animation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/economy/BackPack.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace back_pack_test {

namespace {

// Records which milestone hooks ran, in order.
class BackPackTestProbe : public Component {
public:
    // Kept as a list and not a count, because the tests also check the order in which milestones
    // fire.
    std::vector<std::string> marks;
    void Mark(const std::string& m) { marks.push_back(m); }
    static void Describe(TypeBuilder<BackPackTestProbe>& t) { t.Method("Mark", &BackPackTestProbe::Mark); }
};
STONEWOOD_COMPONENT(BackPackTestProbe, "BackPackTestProbe");

// "Gather" falls back to "Idle" after 0.5 s, so finding it means an addition was made just before.
const char* kAssets = R"({"controllers": {"BackPackTestCharacter": {"states": {
    "Idle": {"length": 1, "loop": true},
    "Gather": {"length": 0.5, "next": "Idle"}}}}})";

// The mark is passed as the hook's argument and comes back in the probe's list. It is pasted
// unescaped, so it must not contain quotes.
std::string Hook(const std::string& mark) {
    return R"([{"call": "#probe:BackPackTestProbe.Mark", "arg": ")" + mark + R"("}])";
}
// One milestone entry. Passing done as true makes one that counts as already fired when the level
// loads.
std::string Event(const std::string& kind, int threshold, const std::string& mark, bool done = false) {
    return R"({"resourceType": ")" + kind + R"(", "triggerOnEvent": )" + std::to_string(threshold) +
           R"(, "done": )" + (done ? "true" : "false") + R"(, "onTriggered": )" + Hook(mark) + "}";
}

// A player backpack with the full display; `extra` adds fields to the BackPack component.
std::string Scene(const std::string& extra) {
    std::string objects = R"({"id": "probe", "components": [{"type": "BackPackTestProbe"}]})";
    // Created without an active flag, so they start out shown; that makes hiding them at start
    // visible to the tests.
    for (const char* id : {"stonePanel", "woodPanel", "goldPanel", "ironPanel", "bg1", "bg2", "bg3", "bg4"})
        objects += std::string(R"(, {"id": ")") + id + R"("})";
    // "?" is not a number a redraw would write, so finding it later proves that the text was never
    // redrawn.
    for (const char* id : {"stoneText", "woodText", "goldText", "ironText"})
        objects += std::string(R"(, {"id": ")") + id + R"(", "components": [{"type": "Text", "text": "?"}]})";
    objects += R"(, {"id": "player", "components": [
        {"type": "Animator", "controller": "BackPackTestCharacter"},
        {"type": "BackPack", "_animator": "#player:Animator",
         "_stoneText": "#stoneText:Text", "_woodText": "#woodText:Text",
         "_goldText": "#goldText:Text", "_ironText": "#ironText:Text",
         "_stoneInfoObj": "#stonePanel", "_woodInfoObj": "#woodPanel",
         "_goldInfoObj": "#goldPanel", "_ironInfoObj": "#ironPanel",
         "_backGround1": "#bg1", "_backGround2": "#bg2", "_backGround3": "#bg3", "_backGround4": "#bg4")";
    // The separating comma is added only when there is something to add, as a trailing comma would
    // break the JSON.
    if (!extra.empty()) objects += ", " + extra;
    objects += "}]}";
    return R"({"objects": [)" + objects + "]}";
}

struct Pack {
    SceneFixture f;
    // Runs the first frame, so every test begins after the backpack's start, with panels and
    // backgrounds already hidden unless dontUpdateUi is set.
    explicit Pack(const std::string& extra = "") : f(Scene(extra), 1, {}, kAssets) { f.Step(); }
    BackPack& bp() { return *f.Get<BackPack>("player"); }
    std::vector<std::string>& marks() { return f.Get<BackPackTestProbe>("probe")->marks; }
    bool shown(const std::string& id) { return f.Obj(id)->activeSelf(); }
    std::string text(const std::string& id) { return f.Get<Text>(id)->text; }
    // One digit per background, bg1 first: "0100" means that only bg2 is shown.
    std::string backgrounds() {
        std::string s;
        for (const char* id : {"bg1", "bg2", "bg3", "bg4"}) s += shown(id) ? "1" : "0";
        return s;
    }
    Animator& animator() { return *f.Get<Animator>("player"); }
    // Lets the short "Gather" state run out, so the next play is visible.
    void Settle() { f.StepSeconds(1); }
};

// The level gives 4 stones, yet nothing shows them until UpdateUi is called. Then one panel is
// visible, which selects the first background.
TEST(BackPack, StartHidesPanelsAndBackgroundsButDoesNotRedraw) {
    Pack p(R"("stones": 4)");
    for (const char* id : {"stonePanel", "woodPanel", "goldPanel", "ironPanel", "bg1", "bg2", "bg3", "bg4"})
        EXPECT_FALSE(p.shown(id)) << id;
    EXPECT_EQ(p.text("stoneText"), "?");
    p.bp().UpdateUi();
    EXPECT_TRUE(p.shown("stonePanel"));
    EXPECT_EQ(p.text("stoneText"), "4");
    EXPECT_EQ(p.backgrounds(), "1000");
}

// 2 is below the threshold of 3, and 2 + 1 reaches it exactly. The done flag then blocks the later
// additions, although the counter goes on to 8.
TEST(BackPack, MilestoneFiresOnceWhenThresholdReached) {
    Pack p(R"("resourceGatheringCustomEvents": [)" + Event("Wood", 3, "wood3") + "]");
    p.bp().AddResource(ResourceType::Wood, 2);
    EXPECT_TRUE(p.marks().empty());
    EXPECT_FALSE(p.bp().resourceGatheringCustomEvents[0].done);
    p.bp().AddResource(ResourceType::Wood, 1);
    EXPECT_EQ(p.marks(), std::vector<std::string>{"wood3"});
    EXPECT_TRUE(p.bp().resourceGatheringCustomEvents[0].done);
    p.bp().AddResource(ResourceType::Wood, 5);
    p.bp().AddResource(ResourceType::Wood, 0);
    EXPECT_EQ(p.marks().size(), 1u);
    EXPECT_EQ(p.bp().woods, 8);
}

// Adding 6 stones passes the thresholds 5 and 2 in one call, and they fire in list order, not by
// size. The entry for 1 is already done, the one for 9 is not reached, and the gold one waits for
// gold.
TEST(BackPack, MilestonesFireInArrayOrderAndOnlyForTheirKind) {
    Pack p(R"("resourceGatheringCustomEvents": [)" + Event("Stone", 5, "stone5") + ", " + Event("Gold", 1, "gold1") +
           ", " + Event("Stone", 2, "stone2") + ", " + Event("Stone", 1, "preDone", true) + ", " +
           Event("Stone", 9, "stone9") + "]");
    p.bp().AddResource(ResourceType::Stone, 6);
    EXPECT_EQ(p.marks(), (std::vector<std::string>{"stone5", "stone2"}));
    p.bp().AddResource(ResourceType::Gold, 1);
    EXPECT_EQ(p.marks(), (std::vector<std::string>{"stone5", "stone2", "gold1"}));
}

// A counter of 0 already satisfies thresholds of 0 and -3, but milestones are checked only when
// their own kind is added. That is why nothing fires at start or when stone is added.
TEST(BackPack, ThresholdAtOrBelowZeroFiresOnFirstAdditionEvenOfZero) {
    for (int threshold : {0, -3}) {
        Pack p(R"("resourceGatheringCustomEvents": [)" + Event("Iron", threshold, "iron") + "]");
        p.bp().AddResource(ResourceType::Stone, 0);  // another kind is not looked at
        EXPECT_TRUE(p.marks().empty()) << threshold;
        p.bp().AddResource(ResourceType::Iron, 0);
        EXPECT_EQ(p.marks().size(), 1u) << threshold;
    }
}

// Gems have a counter and can trigger milestones, but they do not count as a panel, so no
// background appears either.
TEST(BackPack, GemMilestoneFiresAlthoughGemsHaveNoPanel) {
    Pack p(R"("resourceGatheringCustomEvents": [)" + Event("Gem", 2, "gem") + "]");
    p.bp().AddResource(ResourceType::Gem, 2);
    EXPECT_EQ(p.marks().size(), 1u);
    EXPECT_EQ(p.bp().gems, 2);
    for (const char* id : {"stonePanel", "woodPanel", "goldPanel", "ironPanel", "bg1", "bg2", "bg3", "bg4"})
        EXPECT_FALSE(p.shown(id)) << id;
}

TEST(BackPack, EveryAdditionPlaysGatherAlsoOfZeroAndOfUnknownKinds) {
    Pack p;
    EXPECT_TRUE(p.animator().IsInState("Idle"));
    p.bp().AddResource(ResourceType::Stone, 0);
    EXPECT_TRUE(p.animator().IsInState("Gather"));
    // Without this pause the "Gather" left from the first call would satisfy the check after the
    // second.
    p.Settle();
    ASSERT_TRUE(p.animator().IsInState("Idle"));
    // 7 matches no counter: the amount is dropped, as the zero sum below shows, but the animation
    // still plays.
    p.bp().AddResource(static_cast<ResourceType>(7), 3);
    EXPECT_TRUE(p.animator().IsInState("Gather"));
    EXPECT_EQ(p.bp().stones + p.bp().woods + p.bp().golds + p.bp().gems + p.bp().irons, 0);
}

TEST(BackPack, WithoutDisplayStillGathersAndFiresButTouchesNoObject) {
    Pack p(R"("dontUpdateUi": true, "resourceGatheringCustomEvents": [)" + Event("Wood", 1, "wood") + "]");
    // Start left the display as the level made it: all shown.
    for (const char* id : {"woodPanel", "bg1", "bg2"}) EXPECT_TRUE(p.shown(id)) << id;
    p.bp().AddResource(ResourceType::Wood, 2);
    EXPECT_TRUE(p.animator().IsInState("Gather"));
    EXPECT_EQ(p.marks().size(), 1u);
    EXPECT_TRUE(p.bp().RequestResource(ResourceType::Wood, 2));
    // With dontUpdateUi set, the reset must not hide anything either; the checks below cover every
    // panel and background.
    p.bp().ResetBackPack();
    for (const char* id : {"stonePanel", "woodPanel", "goldPanel", "ironPanel", "bg1", "bg2", "bg3", "bg4"})
        EXPECT_TRUE(p.shown(id)) << id;
    EXPECT_EQ(p.text("woodText"), "?");
}

// The number of visible panels, not their kinds, picks the background: one gives "1000", two
// "0100", four "0001", and going back to three "0010".
TEST(BackPack, PanelsAndBackgroundFollowTheCounters) {
    Pack p;
    p.bp().AddResource(ResourceType::Wood, 2);
    EXPECT_TRUE(p.shown("woodPanel"));
    EXPECT_EQ(p.backgrounds(), "1000");
    p.bp().AddResource(ResourceType::Gold, 1);
    EXPECT_TRUE(p.shown("goldPanel"));
    EXPECT_EQ(p.backgrounds(), "0100");
    p.bp().AddResource(ResourceType::Stone, 1);
    p.bp().AddResource(ResourceType::Iron, 1);
    EXPECT_EQ(p.backgrounds(), "0001");
    // All four texts are written on every redraw.
    EXPECT_EQ(p.text("woodText"), "2");
    EXPECT_EQ(p.text("goldText"), "1");
    EXPECT_EQ(p.text("stoneText"), "1");
    EXPECT_EQ(p.text("ironText"), "1");
    EXPECT_TRUE(p.bp().RequestResource(ResourceType::Stone, 1));
    EXPECT_FALSE(p.shown("stonePanel"));
    EXPECT_EQ(p.backgrounds(), "0010");
    EXPECT_EQ(p.text("stoneText"), "0");
}

TEST(BackPack, TakingTheLastGoldHidesItsPanelAndKeepsTheBackground) {
    Pack p;
    p.bp().AddResource(ResourceType::Gold, 1);
    ASSERT_EQ(p.backgrounds(), "1000");
    // Ends the animation of the addition, so the final "Idle" check says something about the
    // request alone.
    p.Settle();
    EXPECT_TRUE(p.bp().RequestResource(ResourceType::Gold, 1));
    EXPECT_EQ(p.bp().golds, 0);
    EXPECT_FALSE(p.shown("goldPanel"));
    EXPECT_EQ(p.backgrounds(), "1000");  // no panel left: backgrounds stay as they were
    EXPECT_TRUE(p.animator().IsInState("Idle"));  // taking plays nothing
}

TEST(BackPack, RequestForMoreThanHeldChangesNothing) {
    struct Case {
        ResourceType kind;
        int held;
        int asked;
    };
    // The first three ask for one more than is held. The last two use values without a counter,
    // which are refused even when the amount asked is 0.
    for (Case c : {Case{ResourceType::Stone, 0, 1}, Case{ResourceType::Wood, 2, 3}, Case{ResourceType::Gem, 1, 2},
                   Case{static_cast<ResourceType>(5), 0, 0}, Case{static_cast<ResourceType>(-1), 0, 1}}) {
        Pack p;
        // CounterOf returns null for a kind without a counter, so there is nothing to fill in
        // those cases.
        if (p.bp().CounterOf(c.kind)) p.bp().AddResource(c.kind, c.held);
        p.Settle();
        // A snapshot of the display, compared after the refusal to show that nothing was redrawn
        // differently.
        std::string before = p.backgrounds() + p.text("stoneText") + p.text("woodText");
        EXPECT_FALSE(p.bp().RequestResource(c.kind, c.asked)) << static_cast<int>(c.kind);
        if (int* counter = p.bp().CounterOf(c.kind)) {
            EXPECT_EQ(*counter, c.held);
        }
        EXPECT_EQ(p.backgrounds() + p.text("stoneText") + p.text("woodText"), before);
        EXPECT_TRUE(p.animator().IsInState("Idle"));
    }
}

// A refusal leaves the "?" in place, while a granted request for zero does redraw and writes "0".
TEST(BackPack, RequestStonesWithoutRedrawWhenRefused) {
    Pack p;
    // With the display untouched since start, a refused request must not redraw it either.
    EXPECT_FALSE(p.bp().RequestResource(ResourceType::Stone, 1));
    EXPECT_EQ(p.text("stoneText"), "?");
    EXPECT_TRUE(p.bp().RequestResource(ResourceType::Stone, 0));  // zero is always held
    EXPECT_EQ(p.text("stoneText"), "0");
}

// Gems start at 5 and survive the reset, while the panels of the emptied counters disappear and
// their texts go to "0".
TEST(BackPack, ResetEmptiesFourCountersAndKeepsGems) {
    Pack p(R"("gems": 5, "resourceGatheringCustomEvents": [)" + Event("Stone", 1, "stone") + "]");
    p.bp().AddResource(ResourceType::Stone, 3);
    p.bp().AddResource(ResourceType::Iron, 2);
    p.bp().ResetBackPack();
    EXPECT_EQ(p.bp().stones, 0);
    EXPECT_EQ(p.bp().irons, 0);
    EXPECT_EQ(p.bp().gems, 5);
    EXPECT_FALSE(p.shown("stonePanel"));
    EXPECT_FALSE(p.shown("ironPanel"));
    EXPECT_EQ(p.text("ironText"), "0");
    // The counter climbs from 0 past the threshold of 1 again, but done is still set, so the mark
    // count stays at 1.
    p.bp().AddResource(ResourceType::Stone, 3);  // the milestone is not re-armed
    EXPECT_EQ(p.marks().size(), 1u);
}

// dontUpdateUi is set and no display references are given. Only the first error is examined, so
// the animator has to be the first thing reported.
TEST(BackPack, LevelWithoutAnimatorFailsToLoad) {
    auto errors = LoadErrors(R"({"objects": [{"id": "p", "components": [{"type": "BackPack", "dontUpdateUi": true}]}]})");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("_animator"), std::string::npos) << errors[0];
}

}  // namespace

}  // namespace back_pack_test
