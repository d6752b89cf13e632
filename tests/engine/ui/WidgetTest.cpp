/*
 * Builds small worlds with sliders, images, buttons, toggles, texts, shapes and cameras and checks
 * how each behaves when it is set, clicked, visited or laid out. Each test makes its own World,
 * adds components to new objects, changes them through setters or public fields and reads the
 * result back. Two tests come in by the level-data route instead: one writes slider fields through
 * reflection before activation, the other feeds JSON to an AssetDb. Camera::main() and
 * Camera::First() are static, so the camera test also needs no camera left over from an earlier
 * world.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shape.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/WidgetVisitor.h"
#include "engine/input/Joystick.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace widget_test {

namespace {

// The expected values follow one rule: apply the upper bound first and the lower bound last. With
// bounds 10 and 5, a 7 drops to 5 and then rises to 10, which is why the minimum wins in every
// crossed case.
TEST(Slider, KeepsItsValueWithinItsBounds) {
    struct Case {
        float min, max, set, expected;
        const char* what;
    } cases[] = {
        {0, 100, 40, 40, "inside"},
        {0, 100, -5, 0, "below the minimum becomes the minimum"},
        {0, 100, 130, 100, "above the maximum becomes the maximum"},
        {0, 100, 0, 0, "at the minimum"},
        {0, 100, 100, 100, "at the maximum"},
        {10, 5, 7, 10, "bounds crossed, between them: the minimum wins"},
        {10, 5, 12, 10, "bounds crossed, above both: the minimum wins"},
        {10, 5, 3, 10, "bounds crossed, below both: the minimum wins"},
        {0, 100, NAN, 0, "not a number becomes the minimum"},
    };
    World world;
    auto* s = world.CreateObject("Bar")->AddComponent<Slider>();
    for (auto& c : cases) {
        // One slider serves all cases, so the bounds are opened wide first and a case does not
        // start from the narrow or crossed bounds of the one before.
        s->SetMinValue(-1000);
        s->SetMaxValue(1000);
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        s->SetValue(c.set);
        // Exact comparison suits these whole numbers, and it also catches a NaN that slips
        // through, because NaN equals nothing.
        EXPECT_EQ(s->value(), c.expected) << c.what;
    }
}

TEST(Slider, MovingABoundPastTheValueMovesTheValue) {
    World world;
    auto* s = world.CreateObject("Bar")->AddComponent<Slider>();
    // The maximum goes up before the value is set, since a value is clamped to the bounds in force
    // at that moment.
    s->SetMaxValue(100);
    s->SetValue(80);
    s->SetMaxValue(50);
    // The stored value itself is changed, so the old 80 does not come back when the range is
    // widened again below.
    EXPECT_EQ(s->value(), 50);
    s->SetMinValue(60);  // crosses the maximum: the minimum wins
    EXPECT_EQ(s->value(), 60);
    s->SetMaxValue(120);
    s->SetMinValue(0);
    EXPECT_EQ(s->value(), 60);  // widening does not move it
    // (60 - 0) / (120 - 0) = 0.5.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);
}

TEST(Slider, LevelDataValuesAreKeptInRangeFromCreation) {
    World world;
    GameObject* go = world.CreateObject("Bar");
    Slider* s;
    {
        // While this scope lives, adding the component does not activate it, so the raw field
        // writes below come before creation and bypass the setters' clamping.
        World::DeferActivation defer(world);
        s = go->AddComponent<Slider>();
        // What the loader does: fields first, then creation.
        auto* t = TypeRegistry::Get().Of<Slider>();
        *static_cast<float*>(t->FindField("maxValue")->access(s)) = 100;
        *static_cast<float*>(t->FindField("value")->access(s)) = 250;
    }
    // Activation has to bring the 250 written above down to the maximum of 100.
    world.Activate(go);
    EXPECT_EQ(s->value(), 100);
}

TEST(Image, FillAmountStaysWithinZeroAndOne) {
    World world;
    auto* img = world.CreateObject("Fill")->AddComponent<Image>();
    img->SetFillAmount(0.75f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.75f);
    img->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    img->SetFillAmount(-2);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0);
    // NaN compares false with both 0 and 1, so a plain pair of range checks would let it through.
    img->SetFillAmount(NAN);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0);
}

TEST(Button, ClickRunsLevelCallsThenListenersAndIsIgnoredWhileHidden) {
    World world;
    GameObject* go = world.CreateObject("Next");
    auto* b = go->AddComponent<Button>();
    auto* target = world.CreateObject("Panel");
    // A level-data call: "#panel.SetActive" with false.
    HookCall call;
    // A level call is made of a target object, a method found by name through reflection, and one
    // argument.
    call.target = Ref<Object>(target);
    call.method = TypeRegistry::Get().Of<GameObject>()->FindMethod("SetActive");
    call.arg = false;
    b->onClick.calls.push_back(call);
    std::vector<std::string> order;
    // The listener records what it sees of the panel, so a single entry proves both that it ran
    // and that SetActive(false) ran before it.
    b->AddListener([&] { order.push_back(target->activeSelf() ? "listener, panel shown" : "listener, panel hidden"); });

    EXPECT_TRUE(b->Click());
    EXPECT_EQ(order, std::vector<std::string>{"listener, panel hidden"});

    b->interactable = false;
    EXPECT_FALSE(b->Click());
    // Made interactable again, so the next refusal can come only from the hidden object.
    b->interactable = true;
    go->SetActive(false);
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(order.size(), 1u);
}

TEST(Toggle, NotifiesOnlyOnChange) {
    World world;
    auto* t = world.CreateObject("Music")->AddComponent<Toggle>();
    int changes = 0;
    t->onValueChanged.AddListener([&] { ++changes; });
    // A toggle starts switched on, which makes the SetIsOn(true) below a call without a change.
    EXPECT_TRUE(t->isOn());
    t->SetIsOn(true);
    EXPECT_EQ(changes, 0);
    t->SetIsOn(false);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(t->Click());
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(changes, 2);
    // This does change the state, from on to off, yet the count stays at 2.
    t->SetIsOnWithoutNotify(false);
    EXPECT_EQ(changes, 2);
}

// What the viewer chooses by a widget's class: drawn, read or pressed as its own class, through
// a base pointer and without asking what it is.
TEST(Widget, VisitsAndPressesAsItsOwnClass) {
    World world;
    GameObject* go = world.CreateObject("Panel");
    auto* toggle = go->AddComponent<Toggle>();
    // An empty name marks a class the visitor below has no handler for: a Joystick passes through
    // without any call.
    struct Case {
        Widget* widget;
        const char* visited;
        bool pressable;
    } cases[] = {
        {go->AddComponent<Button>(), "Button", true}, {go->AddComponent<Image>(), "Image", false},
        {go->AddComponent<Slider>(), "Slider", false}, {go->AddComponent<Text>(), "Text", false},
        {toggle, "Toggle", true},                      {go->AddComponent<Joystick>(), "", false},
    };
    for (const Case& c : cases) {
        // Handlers append instead of assigning, so a widget visited twice would show up as
        // "ButtonButton".
        std::string visited;
        VisitWidget(*c.widget, Overloaded{[&](const Button&) { visited += "Button"; }, [&](const Image&) { visited += "Image"; },
                                          [&](const Slider&) { visited += "Slider"; }, [&](const Text&) { visited += "Text"; },
                                          [&](const Toggle&) { visited += "Toggle"; }});
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(c.widget->pressable(), c.pressable) << c.visited;
        // This presses each widget once, and the toggle's state after the loop depends on that:
        // one click takes it from on to off.
        EXPECT_EQ(c.widget->Click(), c.pressable) << c.visited;  // taken only by what can be pressed
    }
    // A visit that cares for one class passes the others by.
    int texts = 0;
    for (const Case& c : cases) VisitWidget(*c.widget, [&](const Text&) { ++texts; });
    EXPECT_EQ(texts, 1);
    // The toggle pressed through the base flipped as its own Click does.
    EXPECT_FALSE(toggle->isOn());
}

TEST(Widget, ScreenRectFollowsAnchorOffsetAndSize) {
    World world;
    auto* txt = world.CreateObject("Label")->AddComponent<Text>();
    txt->anchor = {1, 1};        // top right
    txt->offset = {-100, -50};   // moved in from the corner
    txt->size = {200, 100};
    // The offset places the widget's centre, and the rectangle's y runs down from the top. Centre
    // x is 1080 - 100 = 980, less half the width gives 880; the centre lies 50 below the top, less
    // half the height gives 0.
    auto r = txt->ScreenRect(1080, 1920);
    EXPECT_FLOAT_EQ(r.x, 1080 - 200);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.width, 200);
    // At half the height the size and the offset halve too: centre x is 540 - 50 = 490, less 50
    // gives 440.
    auto half = txt->ScreenRect(540, 960);  // everything scales with the height
    EXPECT_FLOAT_EQ(half.width, 100);
    EXPECT_FLOAT_EQ(half.x, 540 - 100);

    // In the world, the position is the widget's own transform plus worldOffset: (1, 0, 3) + (0,
    // 2, 0).
    txt->placement = WidgetPlacement::World;
    txt->worldOffset = {0, 2, 0};
    txt->transform()->SetPosition({1, 0, 3});
    EXPECT_EQ(txt->WorldPosition(), Vector3(1, 2, 3));
    GameObject* other = world.CreateObject("Head");
    other->transform()->SetPosition({5, 1, 0});
    // A followed transform replaces the widget's own, and the offset still applies: (5, 1, 0) +
    // (0, 2, 0).
    txt->follow = Ref<Transform>(other->transform());
    EXPECT_EQ(txt->WorldPosition(), Vector3(5, 3, 0));
}

// First() ignores the tag while main() requires it. Hiding the object and disabling the component
// are tried separately, as either one must take a camera out.
TEST(Camera, MainIsTheFirstActiveEnabledTaggedCamera) {
    World world;
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::First(), nullptr);
    auto* untagged = world.CreateObject("Intro")->AddComponent<Camera>();
    GameObject* a = world.CreateObject("A");
    a->tag = "MainCamera";
    auto* ca = a->AddComponent<Camera>();
    GameObject* b = world.CreateObject("B");
    b->tag = "MainCamera";
    auto* cb = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), ca);
    EXPECT_EQ(Camera::First(), untagged);
    a->SetActive(false);
    EXPECT_EQ(Camera::main(), cb);
    cb->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(Shape, MaterialCanBeSwappedAtRuntime) {
    World world;
    auto* s = world.CreateObject("Troop")->AddComponent<Shape>();
    EXPECT_EQ(s->mesh, PrimitiveMesh::Box);
    // Held by value, so swapping the material cannot change it.
    Color grey = s->color();
    auto red = Material::Make("Red", Color::red());
    s->SetMaterial(AssetRef<Material>(red));
    EXPECT_EQ(s->color(), Color::red());
    EXPECT_FALSE(s->color() == grey);
}

TEST(UiAssets, MaterialsAndPicturesLoadAndFilesStayInsideTheDataFolder) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("stonewood-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pictures");
    std::ofstream(dir / "pictures" / "tip.png") << "png";
    std::ofstream(dir / "secret.txt") << "x";
    std::filesystem::create_directories(dir / "data");
    // A relative link target is resolved from the link's own folder, so this leads to the existing
    // secret.txt one level up. The refusal is therefore about leaving the folder and not about a
    // missing file.
    std::filesystem::create_symlink("../secret.txt", dir / "data" / "link.png");
    AssetDb db;
    // The second argument names the asset file; picture paths are resolved from its folder, and it
    // prefixes each error. Four bad entries stand among good ones to show that the good ones still
    // load.
    auto errors = db.Load(Json::parse(R"({
        "materials": { "Blue": { "color": "#0000FF" }, "Half": { "color": [1, 0, 0, 0.5] },
                       "Bad": { "color": "blue" } },
        "pictures": { "Tip": { "file": "pictures/tip.png", "label": "Tip" }, "Plain": { "color": "#00FF00" },
                      "Out": { "file": "../secret.txt" }, "Abs": { "file": "/etc/hostname" },
                      "Gone": { "file": "pictures/none.png" } } })"),
                          (dir / "assets.json").string());
    // A link inside the data folder that leads out of it.
    auto linked = db.Load(Json::parse(R"({"pictures": {"Link": {"file": "link.png"}}})"), (dir / "data" / "assets.json").string());
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_NE(linked[0].find("leaves the data folder"), std::string::npos) << linked[0];
    // Six hex digits carry no alpha, which then becomes 1. The first load's assets are still there
    // after the second.
    ASSERT_EQ(db.Get<Material>("Blue")->color, Color(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(db.Get<Material>("Half")->color.a, 0.5f);
    ASSERT_TRUE(db.Get<Picture>("Tip"));
    EXPECT_EQ(db.Get<Picture>("Tip")->path, (dir / "pictures" / "tip.png").string());
    EXPECT_TRUE(db.Get<Picture>("Plain"));
    // Sorted to match the order of the expected list, so the order in which errors are reported
    // does not matter.
    std::sort(errors.begin(), errors.end());
    std::string file = (dir / "assets.json").string();
    std::vector<std::string> expected = {
        file + ": materials > Bad: color: expected colour \"#RRGGBB\", got \"blue\"",
        file + ": pictures > Abs: file: file name \"/etc/hostname\" must be relative to the data folder",
        file + ": pictures > Gone: file: \"pictures/none.png\" not found",
        file + ": pictures > Out: file: file name \"../secret.txt\" leaves the data folder",
    };
    EXPECT_EQ(errors, expected);
    std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace widget_test
