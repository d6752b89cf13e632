// The world's labels as cards: one card for each place, rows in one column order, sizes within a
// readable range, and no card over another or over the HUD.
#include <gtest/gtest.h>

#include "app/viewer/CardLayout.h"
#include "game/construction/Building.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace card_layout_test {

namespace {

void Measure(const std::string& s, float px, float& w, float& h) {
    w = 0.5f * px * static_cast<float>(s.size());
    h = px;
}

// Looking down at the origin from behind, as the game's camera does.
Mat4 Camera(float width, float height) {
    Vector3 eye(0, 10, -10);
    return Mat4::Perspective(60, width / height, 0.1f, 300) * Mat4::View(eye, Quaternion::Euler(45, 0, 0));
}

std::string Text(const std::string& id, float y, const std::string& text) {
    return R"({ "id": ")" + id + R"(", "position": [0, )" + std::to_string(y) +
           R"(, 0], "components": [ { "type": "Text", "placement": "World", "size": [1, 0.35], "text": ")" + text + R"(" } ] })";
}

// A zone: price tag, a panel whose two rows both say gold, and its title standing over it.
std::string Zone() {
    return R"({ "objects": [
      { "id": "player", "tag": "Player", "position": [0, 0, -3] },
      { "id": "zone", "children": [
        { "id": "zone.price", "components": [ { "type": "Image", "placement": "World", "size": [0.5, 0.5], "picture": "IconGold" } ] },
        { "id": "zone.face", "position": [0, 1.8, 0], "children": [ )" +
           Text("zone.face.woodLabel", 0.35, "Gold") + "," + Text("zone.face.wood", 0.35, "0/15") + "," +
           Text("zone.face.stoneLabel", -0.05, "Gold") + "," + Text("zone.face.stone", -0.05, "0/15") + "," +
           Text("zone.face.todo", 0.75, "Build here") + R"( ] } ] },
      { "id": "zone.title", "position": [0, 3, 0], "components": [
        { "type": "Text", "placement": "World", "size": [3.6, 0.45], "text": "Arrow tower - 15 gold" } ] } ] })";
}

TEST(CardLayout, OnePlaceIsOneCardWithItsTitleFirstAndEachRowOnce) {
    SceneFixture f(Zone());
    CardLayout cards;
    cards.Build(f.world, 1280, 720, Camera(1280, 720), {}, Measure);
    ASSERT_EQ(cards.cards().size(), 1u);
    const CardLayout::Card& c = cards.cards()[0];
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0].text, "Arrow tower - 15 gold");  // the highest first
    EXPECT_EQ(c.lines[1].text, "Build");  // what happens there, not where
    ASSERT_EQ(c.rows.size(), 1u);  // "Gold 0/15" twice is shown once
    EXPECT_EQ(c.rows[0].name, "Gold");
    EXPECT_EQ(c.rows[0].count, "0/15");
    EXPECT_TRUE(c.hasTag);
    EXPECT_TRUE(c.shown);
    EXPECT_TRUE(c.box.Inside(1280, 720));
}

// Two building sites, the player's and the opponent's, each with its panel: a title, what to do,
// and a wood row whose text says more than has been paid; the player carries a log.
std::string Sites() {
    auto site = [](const std::string& id, int team, float x) {
        std::string at = "[" + std::to_string(x) + ", 0, 0]";
        return R"({ "id": ")" + id + R"(", "position": )" + at + R"(, "components": [ { "type": "Building", "teamId": )" + std::to_string(team) +
               R"(, "healthbar": "#)" + id + R"(.hp:HealthBar", "buildingRequirementsUi": "#)" + id + R"(.panel:BuildingRequirements",
          "upgrades": [ { "requiredWood": 20, "recievedWoods": 5 } ] } ] },
      { "id": ")" + id + R"(.hp", "components": [ { "type": "Slider" }, { "type": "HealthBar", "healthSlider": "#)" + id + R"(.hp:Slider" } ] },
      { "id": ")" + id + R"(.panel", "position": )" + at + R"(, "components": [ { "type": "BuildingRequirements", "_woods": "#)" + id +
               R"(.wood:Text", "_stones": "#)" + id + R"(.wood:Text" } ], "children": [ )" + Text(id + ".name", 2.4f, "Town Hall") + "," +
               Text(id + ".todo", 2.0f, "Build here") + "," + Text(id + ".woodLabel", 1.6f, "Wood") + "," + Text(id + ".wood", 1.6f, "20/20") +
               " ] }";
    };
    return R"({ "objects": [ { "id": "player", "tag": "Player", "position": [0, 0, -3], "components": [ { "type": "Animator" },
        { "type": "BackPack", "_animator": "#player:Animator", "woods": 1 } ] }, )" + site("mine", 0, -3) + "," +
           site("theirs", 1, 3) + " ] }";
}

TEST(CardLayout, OnlyThePlayersSitesHaveCardsAndTheyTellWhatIsStillToPay) {
    SceneFixture f(Sites());
    CardLayout cards;
    auto build = [&] {
        cards.Build(f.world, 1280, 720, Camera(1280, 720), {}, Measure);
        return cards.cards();
    };
    auto first = build();
    ASSERT_EQ(first.size(), 1u) << "the opponent's site has a card";
    const CardLayout::Card& c = first[0];
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0].text, "Town Hall");
    EXPECT_EQ(c.lines[1].text, "Build");
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].count, "5/20");  // the stage, not the panel's stale text
    // Built, then brought down: the site is a ruin, and its card says so.
    Building* mine = f.Get<Building>("mine");
    mine->upgrades[0].done = true;
    build();
    mine->upgrades[0] = PurchaseAble{};
    mine->upgrades[0].requiredWood = 20;
    auto after = build();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].lines[1].text, "Rebuild");
    EXPECT_EQ(after[0].rows[0].count, "0/20");
    // Its first stage standing, the next one under way: the card offers to upgrade it.
    mine->upgrades[0].done = true;
    mine->upgrades.push_back(PurchaseAble{});
    mine->upgrades[1].requiredWood = 30;
    mine->currentUpgrade = 1;
    auto upgrade = build();
    ASSERT_EQ(upgrade.size(), 1u);
    EXPECT_EQ(upgrade[0].lines[1].text, "Upgrade");
    EXPECT_EQ(upgrade[0].rows[0].count, "0/30");
}

std::string Signs(float nearX, float farX, float z) {
    auto sign = [](const std::string& id, float x, float z_) {
        return R"({ "id": ")" + id + R"(", "position": [)" + std::to_string(x) + ", 2, " + std::to_string(z_) +
               R"(], "components": [ { "type": "Text", "placement": "World", "size": [3, 0.4], "text": "A sign with a good many words on it" } ] })";
    };
    return R"({ "objects": [ { "id": "player", "tag": "Player", "position": [-4, 0, 0] }, )" + sign("near", nearX, z) + "," +
           sign("far", farX, z) + "] }";
}

TEST(CardLayout, OfTwoCardsInOnePlaceTheNearerKeepsItAndTheOtherGivesWay) {
    SceneFixture f(Signs(0, 1.2f, 0));
    CardLayout cards;
    cards.Build(f.world, 1280, 720, Camera(1280, 720), {}, Measure);
    ASSERT_EQ(cards.cards().size(), 2u);
    const CardLayout::Card& nearer = cards.cards()[0];  // nearest to the player first
    const CardLayout::Card& other = cards.cards()[1];
    EXPECT_LT(nearer.distance, other.distance);
    ASSERT_TRUE(nearer.shown);
    EXPECT_FLOAT_EQ(nearer.alpha, 1);
    EXPECT_NEAR(nearer.box.x + nearer.box.w / 2, nearer.anchorX, 0.5f);  // in its own place
    if (other.shown) {
        EXPECT_FALSE(other.box.Overlaps(nearer.box));
        EXPECT_LT(other.alpha, 1);  // moved aside or shrunk, and faded
    }
}

TEST(CardLayout, ACardKeepsClearOfTheHud) {
    SceneFixture f(Signs(0, 40, 2));
    CardLayout probe;
    probe.Build(f.world, 1280, 720, Camera(1280, 720), {}, Measure);
    ASSERT_TRUE(probe.cards()[0].shown);
    ScreenBox hud = probe.cards()[0].box.Grown(2);  // a HUD block right where the card would go
    CardLayout cards;
    cards.Build(f.world, 1280, 720, Camera(1280, 720), {hud}, Measure);
    for (auto& c : cards.cards()) {
        if (!c.shown) continue;
        EXPECT_FALSE(c.box.Overlaps(hud)) << c.text;
    }
}

TEST(CardLayout, TextStaysReadableNearAndFar) {
    for (float z : {-6.0f, 0.0f, 60.0f, 150.0f}) {
        SCOPED_TRACE(z);
        SceneFixture f(Signs(0, 40, z));
        CardLayout cards;
        cards.Build(f.world, 1280, 720, Camera(1280, 720), {}, Measure);
        ASSERT_FALSE(cards.cards().empty());
        const CardLayout::Card& c = cards.cards()[0];
        EXPECT_GE(c.fontPx, 12.0f * 0.68f);  // at the smallest when it had to shrink
        EXPECT_LE(c.fontPx, 20.0f);
    }
}

}  // namespace

}  // namespace card_layout_test

namespace card_layout_test {

namespace {

// A small base at the start of a match: the player's site and the opponent's, a troop zone, a
// tower's zone, two tool stations and a hint sign, all from the game's own templates. The player
// stands at `playerAt` with `bag` in the backpack and the pickaxe in hand; with `rival`, the
// opponent stands in the troop zone with gold enough to buy it out.
std::string Base(const std::string& bag, const std::string& playerAt, bool rival) {
    auto character = [](const std::string& id, int team, const std::string& at, const std::string& fields, const char* tag) {
        return R"({ "id": ")" + id + R"(", )" + tag + R"("position": )" + at + R"(, "components": [
            { "type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0] },
            { "type": "Animator", "controller": "Character" },
            { "type": "Collector", "teamId": )" + std::to_string(team) + R"(, "backpack": "#)" + id + R"(:BackPack" },
            { "type": "BackPack", "teamId": )" + std::to_string(team) + R"(, "_animator": "#)" + id + R"(:Animator")" + (fields.empty() ? "" : ", ") + fields + R"( },
            { "type": "ToolManager", "tool": "PickAxe" } ] })";
    };
    auto title = [](const std::string& id, const std::string& at, const std::string& text) {
        return R"({ "id": ")" + id + R"(", "position": )" + at + R"(, "components": [ { "type": "Text", "placement": "World", "size": [3, 0.45], "text": ")" +
               text + R"(" } ] })";
    };
    auto site = [](const std::string& id, int team, const std::string& at) {
        return R"({ "template": "templates/building", "id": ")" + id + R"(", "position": )" + at + R"(, "override": { "Building": { "teamId": )" +
               std::to_string(team) + R"(, "upgrades": [ { "requiredStone": 5, "requiredWood": 4 } ] } } })";
    };
    std::string s = R"({ "objects": [ )" + character("player", 0, playerAt, bag, R"("tag": "Player", )") + ",";
    if (rival) s += character("rival", 1, "[0, 0, 6]", R"("golds": 20)", "") + ",";
    s += site("mine", 0, "[-6, 0, 6]") + "," + title("mine.title", "[-6, 5.6, 6]", "Town Hall") + "," + site("theirs", 1, "[6, 0, 6]") + "," +
         title("theirs.title", "[6, 5.6, 6]", "Town Hall") + "," +
         R"({ "template": "templates/zone", "id": "zone", "position": [0, 0, 6], "override": { "PurchasingTrigger": { "_requiredGold": 15 } } },)" +
         title("zone.title", "[0, 3, 6]", "Hire troops - 15 gold") + "," +
         R"({ "template": "templates/zone", "id": "tower", "position": [-3, 0, 0], "override": { "PurchasingTrigger": { "_requiredGold": 15 } } },)" +
         title("tower.title", "[-3, 3, 0]", "Arrow tower - 15 gold") + "," +
         R"({ "template": "templates/tool_station", "id": "axe", "position": [-6, 0, 12], "override": { "ToolTrigger": { "tool": "Axe" } } },)" +
         title("axe.title", "[-6, 2.8, 12]", "Take the axe") + "," +
         R"({ "template": "templates/tool_station", "id": "pickaxe", "position": [6, 0, 12], "override": { "ToolTrigger": { "tool": "PickAxe" } } },)" +
         title("pickaxe.title", "[6, 2.8, 12]", "Take the pickaxe") + "," +
         R"({ "id": "sign", "position": [0, 0, 12], "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": 3 }, { "type": "_3dPopUp" } ],
              "children": [ { "id": "sign.pivot", "position": [0, 2.2, 0], "children": [ { "id": "sign.board", "components": [
                { "type": "Animator", "controller": "PopUp" },
                { "type": "Text", "placement": "World", "size": [3, 0.5], "text": "Chop trees for wood" } ] } ] } ] } ] })";
    return s;
}

}  // namespace

// Cards only where the player can act now, whatever the level put up: a site or a zone that is
// near or takes what the backpack holds, a tool station whose tool is not in hand, a sign while
// it is up; never the opponent's site, nor a zone the opponent has bought out.
TEST(CardLayout, CardsStandOnlyWhereThePlayerCanActNow) {
    const std::string axe = "Axe\nTake";
    const std::string hall = "Town Hall\nBuild\nWood 0/4\nStone 0/5";
    const std::string troops = "Troops\nHire\nGold 0/15";
    const std::string tower = "Arrow tower\nHire\nGold 0/15";  // the tower stands: paying hires it
    struct Case {
        const char* name;
        std::string bag, playerAt;
        bool rival;
        std::vector<std::string> cards;
    } cases[] = {
        {"empty-handed, far from all", "", "[0, 0, -6]", false, {axe}},
        {"with wood", R"("woods": 1)", "[0, 0, -6]", false, {axe, hall}},
        {"with gold", R"("golds": 1)", "[0, 0, -6]", false, {axe, troops, tower}},
        {"at the site, empty-handed", "", "[-6, 0, 4]", false, {axe, hall}},
        {"at the sign", "", "[0, 0, 9.5]", false, {axe, "Chop trees for wood"}},
        {"with gold, the troops bought out", R"("golds": 1)", "[0, 0, -6]", true, {axe, tower}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture f(Base(c.bag, c.playerAt, c.rival));
        f.StepSeconds(1.5f);
        CardLayout cards;
        cards.Build(f.world, 1280, 720, Camera(1280, 720), {}, Measure);
        std::vector<std::string> texts;
        for (auto& card : cards.cards()) texts.push_back(card.text);
        std::vector<std::string> want = c.cards;
        std::sort(texts.begin(), texts.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(texts, want);
    }
}

}  // namespace card_layout_test
