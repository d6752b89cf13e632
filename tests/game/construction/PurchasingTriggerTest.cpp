/*
 * Runs a purchasing zone in a small scene and checks what it takes, whom it rewards and which
 * hooks it fires. ZoneScene puts a probe, a panel, two tags and the zone together with the
 * characters, troops or catapult of the test. Time is then stepped so that contacts and payments
 * happen, and results are read from the backpacks, the panel rows, the recorded analytics calls
 * and the probe's marks. The marks keep the order of the hook calls, so many tests compare them as
 * a sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Services.h"
#include "engine/ui/Text.h"
#include "game/characters/NPC.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/PurchasingMaterial.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/defence/Catapult.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectingSensor.h"
#include "tests/game/construction/ConstructionTestSupport.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace purchasing_trigger_test {

using namespace construction_test;

namespace {

// The path must match the goldMaterial that Zone writes, since that is how the zone finds its
// visual.
const std::map<std::string, std::string> kTemplates = {{"templates/ptGold", StillVisual("Gold")}};

// A zone at the origin with the usual hooks; `fields` adds PurchasingTrigger fields.
std::string Zone(int price, const std::string& fields = "") {
    // The box reaches 1.5 units from the origin in x and z, so a troop at (0.8, 0, 0.8) is inside.
    // Only the start hook records the visual count, which is why its marks read "start:N" while
    // the others are plain words.
    return R"({"id": "zone", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
        {"type": "PurchasingTrigger", "_requiredGold": )" + std::to_string(price) + R"(,
         "_priceTag": "#priceTag", "_freeTag": "#freeTag", "goldMaterial": "templates/ptGold",
         "buildingRequirementsUi": "#panel:BuildingRequirements",
         "onSpendingStarts": )" + Hook("start", true) + R"(, "onSpendingStops": )" + Hook("stop") + R"(,
         "onDone": )" + Hook("done") + R"(, "onUpgrade": )" + Hook("upgrade") + R"(,
         "onPurchasedByBlueTeam": )" + Hook("blue") + R"(, "onPurchasedByRedTeam": )" + Hook("red") +
           (fields.empty() ? "" : ", " + fields) + "}]}";
}

const char* kInside = "[0, 0, 0]";
const char* kAway = "[40, 0, 0]";

struct ZoneScene {
    SceneFixture f;
    ZoneScene(int price, const std::vector<std::string>& extra, const std::string& zoneFields = "")
        : f(Build(price, extra, zoneFields), 1, kTemplates, kAssets) {}
    static std::string Build(int price, const std::vector<std::string>& extra, const std::string& zoneFields) {
        // The fixed objects satisfy the references Zone writes: the probe for its hooks, the
        // panel, and both tags. A test adds only what differs, such as characters or a catapult.
        std::vector<std::string> objects = {ProbeObject(), Panel("panel"), Zone(price, zoneFields),
                                            R"({"id": "priceTag"})", R"({"id": "freeTag"})"};
        objects.insert(objects.end(), extra.begin(), extra.end());
        return SceneOf(objects);
    }
    PurchasingTrigger& zone() { return *f.Get<PurchasingTrigger>("zone"); }
    // Each side has its own counter of gold paid. The fields are reached by their registered
    // names, so renaming one makes StateOf throw.
    int received(int side) { return StateOf<int>(&zone(), side == 0 ? "m_recievedGoldTeam1" : "m_recievedGoldTeam2"); }
    std::vector<std::string>& marks() { return f.Get<ConstructionTestProbe>("probe")->marks; }
    BackPack& pack(const std::string& id) { return *f.Get<BackPack>(id); }
    void Place(const std::string& id, const Vector3& p) { f.Obj(id)->transform()->SetPosition(p); }
    size_t designEvents(const std::string& name) {
        size_t n = 0;
        // Counts recorded calls instead of checking for one, so a purchase reported twice fails a
        // test. A call without a name counts as the empty name.
        for (const ServiceCall& c : RecordingServices::Of(f.world)->calls->Calls("analytics"))
            if (c.call == "design" && c.args.value("name", "") == name) ++n;
        return n;
    }
    // Null means that nobody has hired the troop yet.
    GameObject* ownerOf(const std::string& troop) { return StateOf<Ref<GameObject>>(f.Get<NPC>(troop), "_owner").get(); }
};

std::string Troop(const std::string& id, const std::string& position, const std::string& fields = "") {
    return R"({"id": ")" + id + R"(", "position": )" + position + R"(, "components": [
        {"type": "SphereCollider", "radius": 0.3}, {"type": "NPC")" + (fields.empty() ? "" : ", " + fields) + "}]}";
}

std::vector<std::string> Only(const std::vector<std::string>& marks, const std::string& prefix) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the mark, so "start"
    // selects "start:0" and "start:2" alike. The order of the marks is kept.
    for (auto& m : marks)
        if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

TEST(PurchasingTrigger, TagsAndPanelAtStart) {
    struct Case {
        int price;
        bool priceTag, freeTag;
        const char* row;
    };
    // A price of zero or below shows the free tag, yet the panel prints the price as it is: -3
    // gives "0/-3". Both rows show the same gold count, whatever their names say.
    for (Case c : {Case{0, false, true, "0/0"}, Case{-3, false, true, "0/-3"}, Case{5, true, false, "0/5"}}) {
        ZoneScene s(c.price, {});
        s.f.Step();
        EXPECT_EQ(s.f.Obj("priceTag")->activeSelf(), c.priceTag) << c.price;
        EXPECT_EQ(s.f.Obj("freeTag")->activeSelf(), c.freeTag) << c.price;
        EXPECT_EQ(Row(s.f, "panel", "woods"), c.row);
        EXPECT_EQ(Row(s.f, "panel", "stones"), c.row);
    }
}

// The pack runs out before the price is met, so the zone keeps the seven units as partial payment
// and the purchase stays open.
TEST(PurchasingTrigger, SevenGoldInAZoneOfTenPaysSevenUnitsThenStops) {
    ZoneScene s(10, {Character("p0", 0, kInside, R"("golds": 7)")});
    // One spending step per 0.05 s at most: the steps land on every third physics step.
    s.f.StepSeconds(0.25f);
    // A quarter of a second has room for at most five units at one per 0.05 s. This bound fails if
    // the zone takes the whole pack at once or one unit per physics step.
    EXPECT_LE(s.received(0), 5);
    s.f.StepSeconds(1);
    EXPECT_EQ(s.received(0), 7);
    EXPECT_EQ(s.pack("p0").golds, 0);
    // Visuals appear with the 3rd and the 6th unit.
    std::vector<std::string> expected = {"start:0", "start:0", "start:1", "start:1", "start:1", "start:2", "start:2"};
    // The third entry already reads 1, so the hook runs after the visual for that unit has been
    // spawned.
    EXPECT_EQ(Only(s.marks(), "start"), expected);
    // Seven starts and more than eight marks in total mean at least two stops: with an empty pack
    // and the price unmet, the stop hook repeats while the collector stays in the zone.
    ASSERT_GT(s.marks().size(), 8u);
    for (size_t i = 7; i < s.marks().size(); ++i) EXPECT_EQ(s.marks()[i], "stop") << i;
    EXPECT_EQ(Row(s.f, "panel", "woods"), "7/10");
    EXPECT_EQ(Row(s.f, "panel", "stones"), "7/10");
    // White marks an unmet requirement; the rows turn green once the price is reached, as the next
    // test shows.
    EXPECT_EQ(s.f.Get<Text>("panel.woods")->color, Color::white());
    EXPECT_EQ(VisualCount(s.f.world), 2u);
    // Visuals spawn beside the backpack and fly to the zone.
    for (PurchasingMaterial* m : s.f.world.FindObjectsOfType<PurchasingMaterial>()) {
        // The still template never moves, so the positions below are the spawn points. The
        // character stands at the origin, which makes 0.25 the greatest distance from it on either
        // axis.
        EXPECT_EQ(m->target.get(), s.f.Obj("zone")->transform());
        EXPECT_LE(std::abs(m->transform()->position().x), 0.25f);
        EXPECT_LE(std::abs(m->transform()->position().z), 0.25f);
    }
}

TEST(PurchasingTrigger, TheLastUnitCompletesThenNothingMoreHappens) {
    ZoneScene s(10, {Character("p0", 0, kInside, R"("golds": 25)"), Troop("troop", "[0.8, 0, 0.8]")});
    s.f.StepSeconds(2);
    // Ten units at one per third physics step need about 0.6 s, so most of the two seconds pass
    // with the purchase complete. The pack must stay at 25 - 10 = 15 through that time.
    EXPECT_EQ(s.received(0), 10);
    EXPECT_EQ(s.pack("p0").golds, 15);
    std::vector<std::string> tail(s.marks().end() - 3, s.marks().end());
    // Visuals come with units 3, 6 and 9, so the tenth start sees three of them. Completion fires
    // done before stop.
    EXPECT_EQ(tail, (std::vector<std::string>{"start:3", "done", "stop"}));
    // Ten starts, one done and one stop. Unlike the case of the empty pack, stop does not repeat
    // after completion.
    EXPECT_EQ(s.marks().size(), 12u);
    EXPECT_EQ(Row(s.f, "panel", "woods"), "10/10");
    EXPECT_EQ(s.f.Get<Text>("panel.woods")->color, Color::green());
    EXPECT_EQ(s.f.Get<Text>("panel.stones")->color, Color::green());
    EXPECT_EQ(s.ownerOf("troop"), s.f.Obj("p0"));
}

TEST(PurchasingTrigger, BothSidesPayIntoOneZoneWithSeparateCountersAndOneVisualCounter) {
    ZoneScene s(10, {Character("p0", 0, kInside, R"("golds": 4)"), Character("p1", 1, "[0.5, 0, 0]", R"("golds": 4)")});
    s.f.StepSeconds(1);
    EXPECT_EQ(s.received(0), 4);
    EXPECT_EQ(s.received(1), 4);
    EXPECT_EQ(s.pack("p0").golds, 0);
    EXPECT_EQ(s.pack("p1").golds, 0);
    // Eight units between them make two visuals, though neither side paid six.
    EXPECT_EQ(VisualCount(s.f.world), 2u);
    // The panel shows one side's payment; a sum of both counters would read "8/10".
    EXPECT_EQ(Row(s.f, "panel", "woods"), "4/10");
}

// A finished purchase by one side does not close a troop zone to the other: side 1 pays the full
// price from its own counter, and the troops change owner.
TEST(PurchasingTrigger, SideOnePaysAgainAndTakesTheTroopsOver) {
    ZoneScene s(3, {Character("p0", 0, kInside, R"("golds": 3)"), Character("p1", 1, kAway, R"("golds": 3)"),
                    Troop("t1", "[0.8, 0, 0.8]"), Troop("t2", "[-0.8, 0, 0.8]")});
    s.f.StepSeconds(1);
    EXPECT_EQ(s.ownerOf("t1"), s.f.Obj("p0"));
    EXPECT_EQ(s.ownerOf("t2"), s.f.Obj("p0"));
    // The first buyer leaves before the second arrives, so the later payment can come only from
    // side 1. The z of 10 keeps it clear of p1, which still stands at kAway.
    s.Place("p0", {40, 0, 10});
    s.Place("p1", {0, 0, 0});
    s.f.StepSeconds(1);
    EXPECT_EQ(s.received(1), 3);
    EXPECT_EQ(s.ownerOf("t1"), s.f.Obj("p1"));
    EXPECT_EQ(s.ownerOf("t2"), s.f.Obj("p1"));
    EXPECT_EQ(Row(s.f, "panel", "woods"), "3/3");  // side 0's, untouched by side 1
}

TEST(PurchasingTrigger, ACollectorLeavingStopsTheSpendingOnce) {
    struct Case {
        const char* name;
        float paySeconds;                  // in the zone before walking out
        int received;                      // paid by then
        std::vector<std::string> before;   // the last marks before walking out
    };
    // 25 gold, price 10: a unit per third physics step; 2 s completes the purchase.
    for (const Case& c : {Case{"mid-payment", 0.2f, 3, {"start:0", "start:1"}},
                          Case{"after completion", 2.0f, 10, {"start:3", "done", "stop"}}}) {
        ZoneScene s(10, {Character("p0", 0, kInside, R"("golds": 25)"), Troop("troop", "[0.8, 0, 0.8]")});
        s.f.StepSeconds(c.paySeconds);
        EXPECT_EQ(s.received(0), c.received) << c.name;
        std::vector<std::string> marks = s.marks();
        ASSERT_GE(marks.size(), c.before.size()) << c.name;
        // The tail is compared first to prove that the walk-out happens in the intended state,
        // either in the middle of paying or after the purchase.
        EXPECT_EQ(std::vector<std::string>(marks.end() - c.before.size(), marks.end()), c.before) << c.name;
        // Both walk out; only the collector's leaving counts, once, and nothing follows.
        s.Place("troop", {-40, 0, 0});
        s.Place("p0", {40, 0, 0});
        s.f.StepSeconds(0.5f);
        // The expected list is the old marks plus exactly one stop, so a second stop or a late
        // payment fails the comparison. After completion this is a further stop, on top of the one
        // that completion fired.
        marks.push_back("stop");
        EXPECT_EQ(s.marks(), marks) << c.name;
        EXPECT_EQ(s.received(0), c.received) << c.name;
    }
}

TEST(PurchasingTrigger, OnlyUnownedTroopsOfTroopZonesAreCollected) {
    struct Case {
        const char* zoneFields;
        const char* troopFields;
        size_t collected;
    };
    // The first case is the control, where a free troop in a troop zone is collected. Each other
    // case changes one thing: the troop has an owner, the zone sells a catapult, or the zone sells
    // an upgrade.
    for (Case c : {Case{"", "", 1}, Case{"", R"("_owner": "#probe")", 0}, Case{R"("catapult": "#cat:Catapult")", "", 0},
                   Case{R"("upgrade": true)", "", 0}}) {
        // The catapult object is in the scene in each case, but only the third case links the zone
        // to it, so the link decides and not its presence.
        ZoneScene s(3, {Troop("troop", "[0.8, 0, 0.8]", c.troopFields), R"({"id": "cat", "components": [{"type": "Catapult", "healthBar": "#cat.bar:HealthBar", "countDownTimer": "#cat.count:Text", "counterObj": "#cat.count", "_fireballPrefab": "templates/ptGold", "_firingTransform": "#cat", "_catapultAnimator": "#cat:Animator"}, {"type": "Animator"}], "children": [{"id": "cat.bar", "components": [{"type": "Slider"}, {"type": "HealthBar", "healthSlider": "#cat.bar:Slider"}]}, {"id": "cat.count", "components": [{"type": "Text"}]}]})"},
                    c.zoneFields);
        s.f.StepSeconds(0.2f);
        EXPECT_EQ(StateOf<std::vector<Ref<NPC>>>(&s.zone(), "_npc").size(), c.collected) << c.zoneFields << c.troopFields;
    }
}

TEST(PurchasingTrigger, FreeTroopZoneHiresOnEntry) {
    ZoneScene s(0, {Troop("troop", "[0.8, 0, 0.8]"), Character("p0", 0, kAway, "")});
    s.f.StepSeconds(0.1f);
    // The zone is free, yet the troop stays without an owner until a collector enters to become
    // one.
    EXPECT_EQ(s.ownerOf("troop"), nullptr);
    s.Place("p0", {0, 0, 0});
    s.f.StepSeconds(0.1f);
    EXPECT_EQ(s.ownerOf("troop"), s.f.Obj("p0"));
}

TEST(PurchasingTrigger, PaidCatapultPurchaseBySideZeroReportsOnce) {
    // The catapult starts on side 1, so finding teamId 0 afterwards proves that the purchase
    // changed it.
    ZoneScene s(3, {Character("p0", 0, kInside, R"("golds": 5)"), R"({"id": "cat", "components": [{"type": "Catapult", "teamId": 1, "healthBar": "#cat.bar:HealthBar", "countDownTimer": "#cat.count:Text", "counterObj": "#cat.count", "_fireballPrefab": "templates/ptGold", "_firingTransform": "#cat", "_catapultAnimator": "#cat:Animator"}, {"type": "Animator"}], "children": [{"id": "cat.bar", "components": [{"type": "Slider"}, {"type": "HealthBar", "healthSlider": "#cat.bar:Slider"}]}, {"id": "cat.count", "components": [{"type": "Text"}]}]})"},
                R"("catapult": "#cat:Catapult")");
    s.f.StepSeconds(1);
    Catapult* cat = s.f.Get<Catapult>("cat");
    EXPECT_TRUE(cat->active);
    EXPECT_EQ(cat->teamId, 0);
    EXPECT_EQ(s.designEvents("Catapult"), 1u);
    EXPECT_EQ(Only(s.marks(), "blue").size(), 1u);
    EXPECT_TRUE(Only(s.marks(), "red").empty());
    // Closed while the catapult is in service: nothing more is paid or fired.
    size_t before = s.marks().size();
    s.f.StepSeconds(0.5f);
    EXPECT_EQ(s.marks().size(), before);
    // Five gold less one payment of three; staying in the zone costs nothing more.
    EXPECT_EQ(s.pack("p0").golds, 2);
}

TEST(PurchasingTrigger, CatapultBoughtBySideOneOrForFreeSendsNoEvent) {
    struct Case {
        int price;
        bool red;
    };
    // In the first case side 1 pays, which fires its own purchase hook but sends no event. In the
    // second nothing is paid, so neither side's hook runs, though the catapult still goes to side
    // 1.
    for (Case c : {Case{3, true}, Case{0, false}}) {
        ZoneScene s(c.price, {Character("p1", 1, kInside, R"("golds": 5)"), R"({"id": "cat", "components": [{"type": "Catapult", "healthBar": "#cat.bar:HealthBar", "countDownTimer": "#cat.count:Text", "counterObj": "#cat.count", "_fireballPrefab": "templates/ptGold", "_firingTransform": "#cat", "_catapultAnimator": "#cat:Animator"}, {"type": "Animator"}], "children": [{"id": "cat.bar", "components": [{"type": "Slider"}, {"type": "HealthBar", "healthSlider": "#cat.bar:Slider"}]}, {"id": "cat.count", "components": [{"type": "Text"}]}]})"},
                    R"("catapult": "#cat:Catapult")");
        s.f.StepSeconds(1);
        Catapult* cat = s.f.Get<Catapult>("cat");
        EXPECT_TRUE(cat->active) << c.price;
        EXPECT_EQ(cat->teamId, 1) << c.price;
        EXPECT_EQ(s.designEvents("Catapult"), 0u) << c.price;
        EXPECT_EQ(Only(s.marks(), "red").size(), c.red ? 1u : 0u) << c.price;
        EXPECT_TRUE(Only(s.marks(), "blue").empty());
        // A free catapult zone completes once, then stays closed while the catapult serves.
        EXPECT_EQ(Only(s.marks(), "done").size(), 1u) << c.price;
    }
}

TEST(PurchasingTrigger, ResetCatapultOpensThePurchaseAgain) {
    ZoneScene s(2, {Character("p0", 0, kInside, R"("golds": 5)"), R"({"id": "cat", "components": [{"type": "Catapult", "healthBar": "#cat.bar:HealthBar", "countDownTimer": "#cat.count:Text", "counterObj": "#cat.count", "_fireballPrefab": "templates/ptGold", "_firingTransform": "#cat", "_catapultAnimator": "#cat:Animator"}, {"type": "Animator"}], "children": [{"id": "cat.bar", "components": [{"type": "Slider"}, {"type": "HealthBar", "healthSlider": "#cat.bar:Slider"}]}, {"id": "cat.count", "components": [{"type": "Text"}]}]})"},
                R"("catapult": "#cat:Catapult")");
    s.f.StepSeconds(1);
    EXPECT_EQ(s.pack("p0").golds, 3);
    // Clearing the flag imitates the catapult's loss without touching the zone, whose counter for
    // side 0 still stands at the full price.
    s.f.Get<Catapult>("cat")->active = false;  // destroyed
    s.f.StepSeconds(1);
    EXPECT_EQ(s.pack("p0").golds, 3);  // already bought by this side
    // Resetting the counters is what lets the same side pay again: the pack goes from 5 to 3 for
    // the first purchase and from 3 to 1 for this one, with one event for each.
    s.zone().ResetCatapult();
    s.f.StepSeconds(1);
    EXPECT_EQ(s.pack("p0").golds, 1);
    EXPECT_EQ(s.designEvents("Catapult"), 2u);
}

TEST(PurchasingTrigger, FreeUpgradeZoneRaisesTheSwordOnEveryPhysicsStep) {
    ZoneScene s(0, {Character("p0", 0, kAway, "", R"("onPurchase": )" + Hook("purchase"))}, R"("upgrade": true)");
    PlayerParts player = AttachPlayerParts(s.f, "p0");
    s.f.Step();
    s.Place("p0", {0, 0, 0});
    // Clearing the log here makes the later count of "Purchased" lines cover just the steps below.
    s.f.world.log.Clear();
    s.f.world.Step(0.02f);  // the contact begins: entering is not staying
    EXPECT_EQ(player.sensor->_damage, 10);
    std::vector<int> damage;
    for (int i = 0; i < 3; ++i) {
        s.f.world.Step(0.02f);
        damage.push_back(player.sensor->_damage);
    }
    // Damage is set to ten times the level, so the first upgrade gives 10, the same as the
    // starting value. The level and the hook count below prove that this step did upgrade.
    EXPECT_EQ(damage, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(s.zone().upgradeLevelTeam1, 3);
    EXPECT_EQ(Only(s.marks(), "purchase").size(), 3u);
    std::vector<std::string> first(s.marks().begin(), s.marks().begin() + 3);
    // These are the first marks of the whole test, so the step in which the contact began fired no
    // hook. The upgrade hook runs before the collector's own purchase hook, and done comes last.
    EXPECT_EQ(first, (std::vector<std::string>{"upgrade", "purchase", "done"}));
    size_t purchased = 0;
    for (const LogLine& l : s.f.world.log.Lines()) purchased += l.text == "Purchased" ? 1 : 0;
    EXPECT_EQ(purchased, 3u);
}

TEST(PurchasingTrigger, UpgradeByTheEnemyLeaderFinishesWithoutASensor) {
    // The leader has no PlayerMovement: the level rises and the hooks run, no damage is set.
    ZoneScene s(2, {Character("p1", 1, kInside, R"("golds": 2)")}, R"("upgrade": true)");
    s.f.StepSeconds(1);
    EXPECT_EQ(s.zone().upgradeLevelTeam2, 1);
    EXPECT_EQ(s.zone().upgradeLevelTeam1, 0);
    std::vector<std::string> tail(s.marks().end() - 3, s.marks().end());
    // No purchase mark appears because this character has no onPurchase hook to record one.
    EXPECT_EQ(tail, (std::vector<std::string>{"upgrade", "done", "stop"}));
    EXPECT_FALSE(s.f.world.log.Contains("Purchased"));
}

TEST(PurchasingTrigger, PaidUpgradeSetsTenTimesTheLevel) {
    ZoneScene s(2, {Character("p0", 0, kInside, R"("golds": 2)")}, R"("upgrade": true)");
    PlayerParts player = AttachPlayerParts(s.f, "p0", 7);
    s.f.StepSeconds(1);
    EXPECT_EQ(s.zone().upgradeLevelTeam1, 1);
    // Starting from 7, a result of 10 shows that the damage is replaced; adding would give 17.
    EXPECT_EQ(player.sensor->_damage, 10);
    s.zone().ResetCatapult();  // any zone's counters can be reset by a hook
    // The first upgrade emptied the pack. The reset clears the paid gold but not the level, so the
    // second purchase reaches level 2 and sets damage 20.
    s.pack("p0").golds = 2;
    s.f.StepSeconds(1);
    EXPECT_EQ(player.sensor->_damage, 20);
}

}  // namespace

}  // namespace purchasing_trigger_test
