#include <gtest/gtest.h>

#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/characters/ArmyPowerInfoHolder.h"

namespace {

ArmyPowerInfoHolder* MakeHolder(World& w, std::vector<Team> teams) {
    // Fields are set before the lifecycle starts, as the level loader does.
    World::DeferActivation defer(w);
    GameObject* go = w.CreateObject("Army");
    auto* holder = go->AddComponent<ArmyPowerInfoHolder>();
    holder->teams = std::move(teams);
    return holder;
}

void ActivateAll(World& w) {
    for (GameObject* root : w.Roots()) w.Activate(root);
}

struct PowerCase {
    std::vector<float> powers;
    int strongest;
};

TEST(TroopsArmyPower, MostPowerFullArmyKeepsTheEarlierTeamOnATie) {
    const std::vector<PowerCase> cases = {
        {{5, 5}, 0},
        {{3, 7}, 1},
        {{7, 3}, 0},
        {{1, 4, 4}, 1},
        {{1, 2, 9}, 2},
        {{0}, 0},
    };
    for (const PowerCase& c : cases) {
        World w;
        std::vector<Team> teams;
        for (size_t k = 0; k < c.powers.size(); ++k) teams.push_back({static_cast<int>(k), 0, c.powers[k]});
        auto* holder = MakeHolder(w, teams);
        ActivateAll(w);
        EXPECT_EQ(holder->MostPowerFullArmy(), c.strongest) << "case with " << c.powers.size() << " teams, first "
                                                            << c.powers[0];
    }
}

TEST(TroopsArmyPower, AddAndRemoveChangeOnlyTheMatchingTeamAndDoNotClamp) {
    World w;
    auto* holder = MakeHolder(w, {{0, 2, 10}, {1, 0, 0}});
    ActivateAll(w);
    EXPECT_EQ(ArmyPowerInfoHolder::Instance.get(), holder);

    holder->AddTroop(1, 4.5f);
    holder->AddTroop(1, 1.5f);
    EXPECT_EQ(holder->teams[1].numberOfFollowers, 2);
    EXPECT_FLOAT_EQ(holder->teams[1].armyPower, 6);
    EXPECT_EQ(holder->teams[0].numberOfFollowers, 2);
    EXPECT_FLOAT_EQ(holder->teams[0].armyPower, 10);

    holder->RemoveTroop(0, 12);
    holder->RemoveTroop(0, 1);
    holder->RemoveTroop(0, 1);
    EXPECT_EQ(holder->teams[0].numberOfFollowers, -1);
    EXPECT_FLOAT_EQ(holder->teams[0].armyPower, -4);
    EXPECT_EQ(holder->MostPowerFullArmy(), 1);

    // A team the table does not list changes nothing.
    holder->AddTroop(7, 100);
    holder->RemoveTroop(-1, 100);
    EXPECT_EQ(holder->teams[0].numberOfFollowers, -1);
    EXPECT_EQ(holder->teams[1].numberOfFollowers, 2);
    EXPECT_FLOAT_EQ(holder->teams[1].armyPower, 6);
}

TEST(TroopsArmyPower, LayoutRule) {
    EXPECT_EQ(ArmyPowerInfoHolder::LayoutError({{0, 0, 0}, {1, 0, 0}}), "");
    EXPECT_EQ(ArmyPowerInfoHolder::LayoutError({{0, 3, 1}}), "");
    EXPECT_NE(ArmyPowerInfoHolder::LayoutError({}), "");
    EXPECT_NE(ArmyPowerInfoHolder::LayoutError({{1, 0, 0}, {0, 0, 0}}), "");
    EXPECT_NE(ArmyPowerInfoHolder::LayoutError({{0, 0, 0}, {2, 0, 0}}), "");
    EXPECT_NE(ArmyPowerInfoHolder::LayoutError({{0, 0, 0}, {0, 0, 0}}), "");
}

TEST(TroopsArmyPower, ABrokenTableNeverReadsOutsideItself) {
    World w;
    auto* holder = MakeHolder(w, {{0, 0, 1}, {5, 0, 9}, {1, 0, 3}});
    Diag::SetQuiet(true);
    ActivateAll(w);
    auto diags = Diag::Take();
    Diag::SetQuiet(false);
    ASSERT_FALSE(diags.empty());
    EXPECT_NE(diags.front().find("teams"), std::string::npos) << diags.front();
    // Id 5 has no entry at index 5: it is returned as found, and nothing past the table is read.
    EXPECT_EQ(holder->MostPowerFullArmy(), 5);
}

TEST(TroopsArmyPower, RegisteredFields) {
    const TypeInfo* holder = TypeRegistry::Get().Find("ArmyPowerInfoHolder");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->FindField("teams"), nullptr);
    EXPECT_EQ(holder->FindField("teams")->Kind(), "list<Team>");
    const TypeInfo* team = TypeRegistry::Get().Find("Team");
    ASSERT_NE(team, nullptr);
    std::vector<std::string> names;
    for (auto* f : team->AllFields()) names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string>{"teamId", "numberOfFollowers", "armyPower"}));
}

}  // namespace
