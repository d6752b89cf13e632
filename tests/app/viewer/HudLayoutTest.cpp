// Where the window puts the screen widgets of a level: grouped as the level drew them, fitted to
// the window's shape, clear of each other; boxes only around what they hold.
#include <gtest/gtest.h>

#include "app/viewer/HudLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace hud_layout_test {

namespace {

// Letters half as wide as they are high: enough to lay out by.
void Measure(const std::string& s, float px, float& w, float& h) {
    w = 0.5f * px * static_cast<float>(s.size());
    h = px;
}

const HudLayout::Block* BlockWith(const HudLayout& layout, const std::string& text) {
    for (auto& b : layout.blocks())
        if (b.text.find(text) != std::string::npos) return &b;
    return nullptr;
}

// A wide bar in the top middle (label left, percentage right) and a Menu button in the top
// right corner, as the levels draw them for a landscape phone.
const char* kTopRow = R"({ "objects": [ { "id": "ui", "children": [
  { "id": "bar.back", "components": [ { "type": "Image", "anchor": [0.5, 1], "offset": [0, -70], "size": [1000, 46] } ] },
  { "id": "bar", "components": [ { "type": "Image", "anchor": [0.5, 1], "offset": [0, -70], "size": [1000, 46] } ], "children": [
    { "id": "bar.label", "components": [ { "type": "Text", "anchor": [0.5, 1], "offset": [-600, -70], "size": [180, 46], "text": "You", "fontSize": 40 } ] },
    { "id": "bar.value", "components": [ { "type": "Text", "anchor": [0.5, 1], "offset": [580, -70], "size": [160, 46], "text": "0%", "fontSize": 40 } ] } ] },
  { "id": "menu", "components": [
    { "type": "Button", "anchor": [1, 1], "offset": [-110, -100], "size": [160, 90] },
    { "type": "Image", "anchor": [1, 1], "offset": [-110, -100], "size": [160, 90] } ], "children": [
    { "id": "menu.label", "components": [ { "type": "Text", "anchor": [1, 1], "offset": [-110, -100], "size": [160, 90], "text": "Menu", "fontSize": 46 } ] } ] }
] } ] })";

TEST(HudLayout, EveryWindowShapeFitsTheTopRowWithoutOverlapWhileTheBarHoldsTheTop) {
    SceneFixture f(kTopRow);
    struct Case {
        float width, height;
    };
    for (Case c : {Case{1280, 720}, Case{720, 1280}, Case{1024, 768}, Case{480, 800}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        HudLayout layout;
        layout.Build(f.world, c.width, c.height, Measure);
        const HudLayout::Block* bar = BlockWith(layout, "You");
        const HudLayout::Block* menu = BlockWith(layout, "Menu");
        ASSERT_TRUE(bar && menu);
        EXPECT_NE(bar, menu);
        EXPECT_NE(bar->text.find("0%"), std::string::npos);  // label, bar and value are one block
        for (const HudLayout::Block* b : {bar, menu}) EXPECT_TRUE(b->bounds.Inside(c.width, c.height)) << b->text;
        EXPECT_FALSE(bar->bounds.Overlaps(menu->bounds));
        // The bar along the top keeps its place; the corner button stands where the level put
        // it where there is room beside the bar, and clear under it where there is not.
        EXPECT_LE(bar->bounds.y, menu->bounds.y);
        Widget::Rect design = f.Get<Button>("menu")->ScreenRect(c.width, c.height);
        for (auto& item : menu->items)
            if (dynamic_cast<Button*>(item.widget)) {
                EXPECT_FLOAT_EQ(item.box.x, design.x);
                if (c.width == 1280) EXPECT_FLOAT_EQ(item.box.y, design.y);
                else EXPECT_TRUE(item.box.y == design.y || item.box.y >= bar->bounds.bottom());
            }
    }
}

// Boxes made for one row and for three (hidden), and rows at fixed places, shown one by one as
// in the backpack.
const char* kBag = R"({ "objects": [ { "id": "ui", "children": [
  { "id": "bag.bg", "components": [ { "type": "Image", "anchor": [0, 1], "offset": [170, -190], "size": [300, 110] } ] },
  { "id": "bag.bg3", "active": false, "components": [ { "type": "Image", "anchor": [0, 1], "offset": [170, -280], "size": [300, 290] } ] },
  { "id": "bag.wood", "components": [ { "type": "Image", "anchor": [0, 1], "offset": [90, -190], "size": [70, 70] } ], "children": [
    { "id": "bag.wood.count", "components": [ { "type": "Text", "anchor": [0, 1], "offset": [210, -190], "size": [160, 70], "text": "4", "fontSize": 52 } ] } ] },
  { "id": "bag.gold", "components": [ { "type": "Image", "anchor": [0, 1], "offset": [90, -370], "size": [70, 70] } ], "children": [
    { "id": "bag.gold.count", "components": [ { "type": "Text", "anchor": [0, 1], "offset": [210, -370], "size": [160, 70], "text": "7", "fontSize": 52 } ] } ] }
] } ] })";

TEST(HudLayout, ABoxIsDrawnAroundTheRowsShownAndNotAtAllWithoutThem) {
    SceneFixture f(kBag);
    auto build = [&](bool wood, bool gold) {
        f.Obj("bag.wood")->SetActive(wood);
        f.Obj("bag.gold")->SetActive(gold);
        HudLayout layout;
        layout.Build(f.world, 1280, 720, Measure);
        return layout;
    };
    {
        HudLayout none = build(false, false);
        ASSERT_EQ(none.blocks().size(), 1u);
        EXPECT_TRUE(none.blocks()[0].empty);  // the box alone draws nothing
    }
    HudLayout gold = build(false, true);
    ASSERT_EQ(gold.blocks().size(), 1u);  // the box and the row are one block, as the level drew them
    const HudLayout::Block& b = gold.blocks()[0];
    EXPECT_FALSE(b.empty);
    Widget::Rect row = f.Obj("bag.gold")->GetComponent<Image>()->ScreenRect(1280, 720);
    // Around the gold row, not up at the first row's place.
    EXPECT_LE(b.bounds.y, row.y);
    EXPECT_GE(b.bounds.bottom(), row.y + row.height);
    EXPECT_GT(b.bounds.y, f.Obj("bag.bg")->GetComponent<Image>()->ScreenRect(1280, 720).y + 1);
    // Its place is kept for every row it can show, whichever are shown: nothing around it
    // moves as the backpack fills.
    HudLayout both = build(true, true);
    ASSERT_EQ(both.blocks().size(), 1u);
    const ScreenBox& s1 = b.slot;
    const ScreenBox& s2 = both.blocks()[0].slot;
    EXPECT_FLOAT_EQ(s1.y, s2.y);
    EXPECT_FLOAT_EQ(s1.bottom(), s2.bottom());
    EXPECT_GE(s1.bottom(), row.y + row.height);
}

TEST(HudLayout, PanelsHintsAndBackdropsAreToldApart) {
    SceneFixture f(R"({ "objects": [ { "id": "ui", "children": [
      { "id": "panel", "components": [ { "type": "Image", "anchor": [0.5, 0.5], "size": [900, 820] } ], "children": [
        { "id": "panel.switch", "components": [ { "type": "Toggle", "anchor": [0.5, 0.5], "offset": [250, 170], "size": [120, 80] } ] } ] },
      { "id": "hint", "components": [ { "type": "Text", "anchor": [0.5, 0.3], "size": [1400, 80], "text": "Drag to walk", "fontSize": 48 } ] },
      { "id": "button", "components": [ { "type": "Button", "anchor": [1, 0], "offset": [-100, 100], "size": [160, 90] } ] } ] },
      { "id": "loading", "components": [ { "type": "Image", "anchor": [0.5, 0.5], "size": [3600, 1920] } ] } ] })");
    HudLayout layout;
    layout.Build(f.world, 1280, 720, Measure);
    std::map<std::string, HudLayout::Kind> kinds;
    for (auto& b : layout.blocks()) kinds[b.items.front().widget->gameObject()->id] = b.kind;
    EXPECT_EQ(kinds["panel"], HudLayout::Kind::Panel);
    EXPECT_EQ(kinds["hint"], HudLayout::Kind::Hint);
    EXPECT_EQ(kinds["button"], HudLayout::Kind::Plain);  // a small button is no panel
    EXPECT_EQ(kinds["loading"], HudLayout::Kind::Backdrop);
    ASSERT_TRUE(layout.modal());
    EXPECT_EQ(layout.modal()->items.front().widget->gameObject()->id, "panel");
}

// The level's own HUD: the opponent's flag and name stand on the Enemy bar after its caption,
// whatever the shape, and the two bars' captions start at one x.
TEST(HudLayout, TheOpponentStandsOnTheEnemyBarInEveryShape) {
    SceneFixture f{R"({"objects": []})"};
    f.world.LoadScene("000");
    f.Step(2);
    ASSERT_EQ(f.world.sceneName, "000");
    for (auto [w, h] : {std::pair{1280.0f, 720.0f}, {720.0f, 1280.0f}, {1024.0f, 768.0f}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        HudLayout layout;
        layout.Build(f.world, w, h, Measure);
        const HudLayout::Block* you = BlockWith(layout, "You");
        const HudLayout::Block* enemy = BlockWith(layout, "Enemy");
        ASSERT_TRUE(you && enemy);
        auto item = [](const HudLayout::Block& b, const std::string& text) -> const HudLayout::Item* {
            for (auto& i : b.items)
                if (auto* t = dynamic_cast<Text*>(i.widget); t && t->text == text) return &i;
            return nullptr;
        };
        const HudLayout::Item* caption = item(*enemy, "Enemy");
        ASSERT_NE(caption, nullptr);
        const HudLayout::Item* name = nullptr;
        for (auto& i : enemy->items)
            if (auto* t = dynamic_cast<Text*>(i.widget); t && t->text != "Enemy" && t->text.find('%') == std::string::npos) name = &i;
        ASSERT_NE(name, nullptr) << "the name is not on the Enemy bar: " << enemy->text;
        EXPECT_GT(name->box.x, caption->box.right());
        EXPECT_TRUE(enemy->bounds.Contains(name->box.x, name->box.y) && enemy->bounds.Contains(name->box.right(), name->box.bottom()));
        EXPECT_NEAR(name->box.y + name->box.h / 2, caption->box.y + caption->box.h / 2, 1);
        const std::string who = static_cast<Text*>(name->widget)->text;
        for (auto& b : layout.blocks())
            if (&b != enemy) {
                EXPECT_EQ(b.text.find(who), std::string::npos) << "the name stands apart too: " << b.text;
            }
        EXPECT_FLOAT_EQ(item(*you, "You")->box.x, caption->box.x);
    }
}

}  // namespace

}  // namespace hud_layout_test
