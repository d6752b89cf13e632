/*
 * Tests the table of army strengths and the hiring of troops. The table tests fill a holder in
 * code while activation is held back, activate the world and then call the holder directly, or
 * load the same table from scene text to see it accepted or refused. The hiring tests load two
 * identical troops, create an owner at run time, hand it over with SetOwner and step the scene
 * before reading materials, animator and agent. Worlds and fixtures are built anew for each check,
 * but Diag's quiet mode is static and must be switched back by the test that sets it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Shape.h"
#include "game/characters/ArmyPowerInfoHolder.h"
#include "game/characters/EnemyController.h"
#include "game/characters/NPC.h"
#include "game/characters/PlayerMovement.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace troops_test {

namespace {

// The defer guard lives until the return, so the holder does not wake up with an empty table.
// Callers must run ActivateAll before they test anything that depends on the holder having
// started.
ArmyPowerInfoHolder* MakeHolder(World& w, std::vector<Team> teams) {
    // Fields are set before the lifecycle starts, as the level loader does.
    World::DeferActivation defer(w);
    GameObject* go = w.CreateObject("Army");
    auto* holder = go->AddComponent<ArmyPowerInfoHolder>();
    // The vector came in by value, so moving it leaves the caller's own list intact.
    holder->teams = std::move(teams);
    return holder;
}

void ActivateAll(World& w) {
    for (GameObject* root : w.Roots()) w.Activate(root);
}

// powers[k] becomes the team with id k. The expected answer is a team id, which equals the index
// only because the loop below deals the ids in order.
struct PowerCase {
    std::vector<float> powers;
    int strongest;
};

// Pins a strict comparison. In {1, 4, 4} the 4 at index 1 beats the 1, and the equal 4 at index 2
// does not replace it, so the answer is 1. With "at least as strong" it would be 2.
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
        // A new world for each case keeps one holder alive at a time.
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

    // Team 1 starts from nothing: two calls make two followers, and 4.5 + 1.5 gives a power of 6.
    holder->AddTroop(1, 4.5f);
    holder->AddTroop(1, 1.5f);
    EXPECT_EQ(holder->teams[1].numberOfFollowers, 2);
    EXPECT_FLOAT_EQ(holder->teams[1].armyPower, 6);
    EXPECT_EQ(holder->teams[0].numberOfFollowers, 2);
    EXPECT_FLOAT_EQ(holder->teams[0].armyPower, 10);

    // Team 0 starts with 2 followers and a power of 10. Three removals leave 2 - 3 = -1 followers
    // and 10 - 12 - 1 - 1 = -4 power, so neither value stops at zero.
    holder->RemoveTroop(0, 12);
    holder->RemoveTroop(0, 1);
    holder->RemoveTroop(0, 1);
    EXPECT_EQ(holder->teams[0].numberOfFollowers, -1);
    EXPECT_FLOAT_EQ(holder->teams[0].armyPower, -4);
    // A negative power still takes part in the comparison: -4 loses to 6.
    EXPECT_EQ(holder->MostPowerFullArmy(), 1);

    // A team the table does not list changes nothing.
    holder->AddTroop(7, 100);
    // With 7 above and -1 below the listed ids, both ends are covered. Using an id as an unchecked
    // index would write outside the vector here.
    holder->RemoveTroop(-1, 100);
    EXPECT_EQ(holder->teams[0].numberOfFollowers, -1);
    EXPECT_EQ(holder->teams[1].numberOfFollowers, 2);
    EXPECT_FLOAT_EQ(holder->teams[1].armyPower, 6);
}

// An empty string means the layout is accepted. The table must have at least one team and the id
// at index i must be i, so a swapped pair, a gap and a duplicate are refused. Followers and power
// play no part, as {0, 3, 1} shows.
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
    // Reports are still collected in quiet mode, since the checks below read them. Quiet is turned
    // off before the first ASSERT, because a failing ASSERT returns at once and would leave it on
    // for later tests.
    Diag::SetQuiet(true);
    ActivateAll(w);
    auto diags = Diag::Take();
    Diag::SetQuiet(false);
    ASSERT_FALSE(diags.empty());
    EXPECT_NE(diags.front().find("teams"), std::string::npos) << diags.front();
    // Id 5 has no entry at index 5: it is returned as found, and nothing past the table is read.
    EXPECT_EQ(holder->MostPowerFullArmy(), 5);
}

// Scene text names these fields, so renaming one breaks loading. The vector comparison also fixes
// their order.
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

// The rule that LayoutError applies is checked here through the loader. Each bad table must give
// exactly one error that names the scene file, the component with its field, and teamId.
TEST(TroopsArmyPower, ABrokenTeamsTableFailsTheLoad) {
    auto errorsFor = [](const std::string& teams) {
        return LoadErrors(R"({ "objects": [ { "id": "army", "components": [ { "type": "ArmyPowerInfoHolder", "teams": )" +
                          teams + " } ] } ] }");
    };
    // Fields may be left out: the second team gives only its id and still loads.
    EXPECT_TRUE(errorsFor(R"([ { "teamId": 0, "armyPower": 2 }, { "teamId": 1 } ])").empty());
    for (const char* bad : {R"([])", R"([ { "teamId": 1 }, { "teamId": 0 } ])", R"([ { "teamId": 0 }, { "teamId": 3 } ])"}) {
        auto errors = errorsFor(bad);
        // This must be an ASSERT, as the lines below index errors[0], which does not exist in an
        // empty list.
        ASSERT_EQ(errors.size(), 1u) << bad;
        EXPECT_NE(errors[0].find("scene.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("ArmyPowerInfoHolder > teams"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("teamId"), std::string::npos) << errors[0];
    }
}

// --- troops ---

const char* kTroopAssets = R"({
  "materials": { "TrBlue": { "color": "#2F6BFF" }, "TrRed": { "color": "#E53030" }, "TrGrey": { "color": "#888888" } },
  "controllers": { "TrTroop": { "parameters": { "Move": false }, "states": { "Idle": { "loop": true } } } }
})";

// Both troops start on the same spot with side 5 and grey shapes. The owners in these tests use
// sides 0 and 1 and other colours, so a change made by hiring cannot be missed. The id is pasted
// into each reference, which ties a troop to its own animator and to its own body and head.
std::string TroopScene() {
    std::string troops;
    for (const char* id : {"troopA", "troopB"}) {
        troops += std::string(R"(, { "id": ")") + id + R"(", "position": [0, 0, 0], "components": [
            { "type": "NavMeshAgent", "speed": 4 },
            { "type": "Animator", "controller": "TrTroop" },
            { "type": "NPC", "teamId": 5, "_animator": "#)" + id + R"(:Animator",
              "_skinnedMeshRenderer": ["#)" + id + R"(.body:Shape", "#)" + id + R"(.head:Shape"] } ],
          "children": [
            { "id": ")" + id + R"(.body", "components": [ { "type": "Shape", "material": "TrGrey" } ] },
            { "id": ")" + id + R"(.head", "components": [ { "type": "Shape", "material": "TrGrey" } ] } ] })";
    }
    return std::string(R"({ "objects": [
      { "id": "ground", "components": [ { "type": "NavMeshSurface", "size": [40, 0, 40] } ] },
      { "id": "bystander", "position": [3, 0, 0] })") + troops + "] }";
}

// The constructor steps once, so tests find the troops after their first frame. The seed goes on
// to SceneFixture, which lets a test compare different random draws.
struct TroopFixture : SceneFixture {
    explicit TroopFixture(uint64_t seed = 1) : SceneFixture(TroopScene(), seed, {}, kTroopAssets) { Step(); }
    // An owner with just the component the troop reads (its other references do not matter here).
    template <class C>
    GameObject* Owner(const std::string& material, int team, Vector3 at) {
        // C can be any component with _teamMaterial and teamId. Both are filled before the object
        // is returned, so they are in place when SetOwner gets it.
        GameObject* o = world.CreateObject("Owner");
        o->transform()->SetPosition(at);
        C* c = o->AddComponent<C>();
        c->_teamMaterial = data->Assets().Get<Material>(material);
        c->teamId = team;
        return o;
    }
    std::string MaterialOf(const std::string& id) { return Get<Shape>(id)->material->name; }
    // Finds the field by its registered name and reads it through a raw pointer. The cast holds
    // only while m_stopDistance is a float.
    float StopDistance(const std::string& id) {
        NPC* npc = Get<NPC>(id);
        for (const FieldInfo* fi : npc->type()->AllFields())
            if (fi->name == "m_stopDistance") return *static_cast<float*>(fi->access(npc));
        // ASSERT and FAIL return without a value and so cannot be used in a function that returns
        // float. The failure is recorded and the test goes on with 0.
        ADD_FAILURE() << "no m_stopDistance";
        return 0;
    }
};

// The two owner kinds are separate component types, so each needs its own pass. Both shapes of the
// hired troop are checked, which catches a loop that recolours just the first.
TEST(TroopsHiring, TakesTheOwnersMaterialAndSide) {
    struct Case {
        const char* owner;
        const char* material;
        int team;
    };
    for (const Case& c : {Case{"player", "TrBlue", 0}, Case{"enemy", "TrRed", 1}}) {
        TroopFixture f;
        EXPECT_FALSE(f.Get<NPC>("troopA")->HasOwner());
        GameObject* owner = std::string(c.owner) == "player"
                                ? f.Owner<PlayerMovement>(c.material, c.team, {5, 0, 0})
                                : f.Owner<EnemyController>(c.material, c.team, {5, 0, 0});
        f.Get<NPC>("troopA")->SetOwner(owner);
        EXPECT_TRUE(f.Get<NPC>("troopA")->HasOwner());
        EXPECT_EQ(f.Get<NPC>("troopA")->teamId, c.team) << c.owner;
        EXPECT_EQ(f.MaterialOf("troopA.body"), c.material) << c.owner;
        EXPECT_EQ(f.MaterialOf("troopA.head"), c.material) << c.owner;
        EXPECT_EQ(f.MaterialOf("troopB.body"), "TrGrey") << "the other troop is not touched";
        EXPECT_EQ(f.Get<NPC>("troopB")->teamId, 5);
    }
    {
        TroopFixture f;
        f.Get<NPC>("troopA")->SetOwner(f.Obj("bystander"));
        EXPECT_TRUE(f.Get<NPC>("troopA")->HasOwner());
        EXPECT_EQ(f.Get<NPC>("troopA")->teamId, 5) << "an owner that is no character only gets followed";
        EXPECT_EQ(f.MaterialOf("troopA.body"), "TrGrey");
        // HasOwner has to notice that the object is gone, not merely that an owner was once set.
        f.world.Destroy(f.Obj("bystander"));
        f.Step();
        EXPECT_FALSE(f.Get<NPC>("troopA")->HasOwner()) << "a destroyed owner is no owner";
    }
}

TEST(TroopsHiring, FollowsTheOwnerAndStandsWithinItsOwnStopDistance) {
    TroopFixture f;
    NPC* troop = f.Get<NPC>("troopA");
    float stop = f.StopDistance("troopA");
    EXPECT_GE(stop, 0.3f);
    EXPECT_LE(stop, 1.25f);
    // The agent itself would walk right up to its goal. The gap comes from the troop, which halts
    // the agent through isStopped.
    EXPECT_FLOAT_EQ(f.Get<NavMeshAgent>("troopA")->stoppingDistance, 0);

    f.StepSeconds(1);
    EXPECT_FALSE(f.Get<Animator>("troopA")->GetBool("Move")) << "a free troop does nothing";

    // The owner appears where the troop stands. A distance of 0 is within even the smallest stop
    // distance of 0.3, so no walk begins.
    GameObject* owner = f.Owner<PlayerMovement>("TrBlue", 0, {0, 0, 0});
    troop->SetOwner(owner);
    f.Step();
    EXPECT_FALSE(f.Get<Animator>("troopA")->GetBool("Move")) << "already within its stop distance";
    EXPECT_TRUE(f.Get<NavMeshAgent>("troopA")->isStopped);

    owner->transform()->SetPosition({8, 0, 0});
    f.Step();
    EXPECT_TRUE(f.Get<Animator>("troopA")->GetBool("Move"));
    EXPECT_FALSE(f.Get<NavMeshAgent>("troopA")->isStopped);
    // At least 6.75 and at most 7.7 units have to be walked. At speed 4 that takes just under two
    // seconds, so four leave a margin.
    f.StepSeconds(4);
    Vector3 p = f.Obj("troopA")->transform()->position();
    EXPECT_LE(Vector3::Distance(p, owner->transform()->position()), stop + 0.05f);
    EXPECT_FALSE(f.Get<Animator>("troopA")->GetBool("Move"));
    EXPECT_FLOAT_EQ(f.StopDistance("troopA"), stop) << "drawn once";
}

// The two floats are compared exactly, and one coincidence in five seeds is tolerated.
TEST(TroopsHiring, EachTroopDrawsItsOwnStopDistance) {
    int differ = 0;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        TroopFixture f(seed);
        if (f.StopDistance("troopA") != f.StopDistance("troopB")) ++differ;
    }
    EXPECT_GE(differ, 4);
}

}  // namespace

}  // namespace troops_test
