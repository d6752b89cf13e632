/*
 * Runs scenes in which a character stands in a smith's trigger box and pays for upgrades from its
 * backpack. Upgrades, panels and hooks are put together as scene text, and the hooks leave marks
 * in a probe in the order they fire. Tests move the character, let time pass, then compare marks,
 * resources, damage or shield and the recorded analytics calls. Time has to be stepped after each
 * move, because entering, paying and leaving are handled during the frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Services.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/BlackSmith.h"
#include "game/economy/BackPack.h"
#include "game/economy/CollectingSensor.h"
#include "tests/game/construction/ConstructionTestSupport.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace black_smith_test {

using namespace construction_test;

namespace {

// The key must match the spendingMaterialObj path written by Upgrade.
const std::map<std::string, std::string> kTemplates = {{"templates/bsVisual", StillVisual("Gold")}};

// The panel id serves twice: "u0" gives the reference "#u0:BuildingRequirements" and the mark
// "u0Done". The value is always written to upgradeDamage, also for an armory, where it ends up as
// the shield.
std::string Upgrade(const std::string& kind, int price, int value, const std::string& panel) {
    return R"({"requiredResourceType": ")" + kind + R"(", "requiredResources": )" + std::to_string(price) +
           R"(, "upgradeDamage": )" + std::to_string(value) + R"(, "spendingMaterialObj": "templates/bsVisual",
              "buildingRequirementUi": "#)" + panel + R"(:BuildingRequirements", "onUpgradeDone": )" +
           Hook(panel + "Done") + "}";
}

// The fixture is declared before the player parts because they are attached to the loaded scene,
// and this happens before the first step. The 10 is the sensor's starting damage, which tests read
// back where no sword upgrade applies.
struct SmithScene {
    SceneFixture f;
    PlayerParts player;
    SmithScene(const std::vector<std::string>& upgrades, const std::string& character, bool armory = false)
        : f(Build(upgrades, character, armory), 1, kTemplates, kAssets) {
        player = AttachPlayerParts(f, "p0", 10);
        f.Step();
    }
    // Static, since it runs in the initializer list before any member exists. Both panels are
    // created even when a test lists one upgrade, and they stand far from the smith at the origin.
    // The start hook also records its argument, giving marks such as "start:0".
    static std::string Build(const std::vector<std::string>& upgrades, const std::string& character, bool armory) {
        std::string list;
        for (size_t i = 0; i < upgrades.size(); ++i) list += (i ? ", " : "") + upgrades[i];
        return SceneOf({ProbeObject(), Panel("u0", "[0, 0, 60]", "", false), Panel("u1", "[0, 0, 70]", "", false), character,
                        R"({"id": "smith", "components": [
                            {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
                            {"type": "BlackSmith", "teamId": 0, "armory": )" +
                            std::string(armory ? "true" : "false") + R"(, "swordUpgrades": [)" + list + R"(],
                             "onUpgraded": )" + Hook("upgraded") + R"(, "onSpendingStarts": )" + Hook("start", true) +
                            R"(, "onSpendingStops": )" + Hook("stop") + "}]}"});
    }
    BlackSmith& smith() { return *f.Get<BlackSmith>("smith"); }
    std::vector<std::string>& marks() { return f.Get<ConstructionTestProbe>("probe")->marks; }
    void Place(const Vector3& p) { f.Obj("p0")->transform()->SetPosition(p); }
    // The default for a missing name keeps a call without one from throwing. It simply does not
    // match.
    size_t design(const std::string& name) {
        size_t n = 0;
        for (const ServiceCall& c : RecordingServices::Of(f.world)->calls->Calls("analytics"))
            if (c.call == "design" && c.args.value("name", "") == name) ++n;
        return n;
    }
    bool shown(const std::string& panel) { return f.Obj(panel)->activeSelf(); }
};

TEST(BlackSmith, CompletingAnUpgradeRunsItsEffectsInOrderThenLocks) {
    SmithScene s({Upgrade("Gold", 5, 25, "u0"), Upgrade("Gold", 4, 40, "u1")},
                 Character("p0", 0, "[40, 0, 0]", R"("golds": 10)"));
    // The character waits at x = 40, outside the box, so the panel is still hidden.
    EXPECT_FALSE(s.shown("u0"));
    s.Place({0, 0, 0});
    s.f.StepSeconds(1);
    // Ten golds less the price of 5. The five start marks below match the five units paid, and the
    // upgrade's own hook comes after the general one.
    EXPECT_EQ(s.f.Get<BackPack>("p0")->golds, 5);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"start:0", "start:0", "start:1", "start:1", "start:1", "upgraded",
                                                   "u0Done", "stop"}));
    EXPECT_EQ(s.design("Sword"), 1u);
    EXPECT_EQ(s.player.sensor->_damage, 25);  // replaced, not added
    EXPECT_EQ(s.smith().upgradeLevel, 1);
    EXPECT_FALSE(s.shown("u0"));
    EXPECT_FALSE(s.shown("u1"));
    // The price is in gold, yet it is shown in the row called woods.
    EXPECT_EQ(Row(s.f, "u1", "woods"), "0/4");  // the next panel, refreshed while hidden
    EXPECT_TRUE(StateOf<bool>(&s.smith(), "m_needToReEnter"));

    // Standing on buys nothing; leaving fires the stop hook; entering again resumes.
    s.marks().clear();
    // m_needToReEnter holds back the second upgrade although 5 golds would cover its price of 4.
    s.f.StepSeconds(0.5f);
    EXPECT_TRUE(s.marks().empty());
    s.Place({40, 0, 0});
    s.f.StepSeconds(0.1f);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"stop"}));
    s.Place({0, 0, 0});
    // A short step, so the panel is seen while the second upgrade is still being paid.
    s.f.StepSeconds(0.05f);
    EXPECT_TRUE(s.shown("u1"));
    s.f.StepSeconds(1);
    // 5 - 4 = 1 gold is left from the second purchase.
    EXPECT_EQ(s.f.Get<BackPack>("p0")->golds, 1);
    EXPECT_EQ(s.player.sensor->_damage, 40);
    EXPECT_EQ(s.smith().upgradeLevel, 1);  // the last upgrade stays current
    EXPECT_EQ(s.design("Sword"), 2u);
}

// The two threes are unrelated: the shield is the upgrade's value, the irons are 5 - 2. The sword
// damage stays at its initial 10.
TEST(BlackSmith, ArmoryUpgradeSetsTheShield) {
    SmithScene s({Upgrade("Iron", 2, 3, "u0")}, Character("p0", 0, "[0, 0, 0]", R"("irons": 5)"), true);
    s.f.StepSeconds(1);
    EXPECT_EQ(s.player.movement->shield, 3);
    EXPECT_EQ(s.player.sensor->_damage, 10);
    EXPECT_EQ(s.design("Shield"), 1u);
    EXPECT_EQ(s.design("Sword"), 0u);
    EXPECT_EQ(s.f.Get<BackPack>("p0")->irons, 3);
}

// The backpack holds enough of both kinds, so the resource type alone blocks the payment. Not even
// a stop mark appears, unlike with an empty backpack.
TEST(BlackSmith, StoneAndWoodUpgradesAreNeverPaid) {
    for (const char* kind : {"Stone", "Wood"}) {
        SmithScene s({Upgrade(kind, 2, 30, "u0")}, Character("p0", 0, "[0, 0, 0]", R"("stones": 5, "woods": 5)"));
        s.f.StepSeconds(0.5f);
        EXPECT_TRUE(s.marks().empty()) << kind;
        EXPECT_EQ(Row(s.f, "u0", "woods"), "0/2") << kind;
        EXPECT_EQ(s.f.Get<BackPack>("p0")->stones, 5);
        EXPECT_EQ(s.f.Get<BackPack>("p0")->woods, 5);
    }
}

TEST(BlackSmith, EmptyBackpackFiresStopsAndFreeUpgradeNeverCompletes) {
    SmithScene s({Upgrade("Gem", 2, 30, "u0")}, Character("p0", 0, "[0, 0, 0]", ""));
    s.f.StepSeconds(0.3f);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(s.marks().empty());
    for (const std::string& m : s.marks()) EXPECT_EQ(m, "stop");

    // With a price of 0 no unit is ever paid, so completion is not reached. The timer keeps
    // growing instead of being reset.
    SmithScene zero({Upgrade("Gold", 0, 30, "u0")}, Character("p0", 0, "[0, 0, 0]", R"("golds": 5)"));
    zero.f.StepSeconds(0.5f);
    EXPECT_TRUE(zero.marks().empty());
    EXPECT_EQ(zero.player.sensor->_damage, 10);
    EXPECT_GT(StateOf<float>(&zero.smith(), "m_delay"), 0.3f);
}

// Side 1 meets a smith of side 0. Entering and staying have no effect, but the stop hook on
// leaving fires for either side.
TEST(BlackSmith, OtherSideSeesNoPanelAndPaysNothingButLeavingStops) {
    SmithScene s({Upgrade("Gold", 2, 30, "u0")}, Character("p0", 1, "[0, 0, 0]", R"("golds": 5)"));
    s.f.StepSeconds(0.5f);
    EXPECT_FALSE(s.shown("u0"));
    EXPECT_TRUE(s.marks().empty());
    EXPECT_EQ(s.f.Get<BackPack>("p0")->golds, 5);
    s.Place({40, 0, 0});
    s.f.StepSeconds(0.1f);
    EXPECT_EQ(s.marks(), (std::vector<std::string>{"stop"}));
}

// Level 2 points past an empty upgrade list. Earlier reports are drained first, so a match can
// come only from this scene.
TEST(BlackSmith, BadUpgradeLevelIsReportedAndHarmless) {
    Diag::Take();
    SceneFixture f(SceneOf({Character("p0", 0, "[0, 0, 0]", R"("golds": 5)"),
                            R"({"id": "smith", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
                                {"type": "BlackSmith", "upgradeLevel": 2}]})"}),
                   1, kTemplates, kAssets);
    f.StepSeconds(0.3f);
    EXPECT_EQ(f.Get<BackPack>("p0")->golds, 5);
    bool reported = false;
    for (const std::string& line : Diag::Take()) reported = reported || line.find("upgradeLevel") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace

}  // namespace black_smith_test
