// The window driven by input scripts: it plays exactly the headless game, its pause menu holds
// the world still, and what it draws (as written by --layout) is laid out cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/support/WindowRun.h"

namespace scripted_play_test {

namespace {

// Parsing runs with exceptions off, so a missing or malformed file gives a discarded value instead
// of a throw; is_object() is false for it, which is what the tests assert before indexing a
// layout.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Five lines, the last at 7 s: the first test expects exactly "5 of 5" applied, so adding or
// removing a line means changing that text, and a run must last beyond 7 s to take them all in.
const char* kWalk =
    "{\"t\": 0.5, \"joystick\": [0, 1]}\n"
    "{\"t\": 2.5, \"joystick\": [1, 0]}\n"
    "{\"t\": 4, \"key\": \"A\"}\n"
    "{\"t\": 5, \"joystick\": [-0.5, -1]}\n"
    "{\"t\": 7, \"joystick\": [0, 0]}\n";

TEST(ScriptedPlay, TheWindowPlaysTheHeadlessGameFrameForFrame) {
    // GTEST_SKIP returns from the test body, so nothing below runs when there is a reason why no
    // window can open.
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    std::string script = dir.Write("walk.jsonl", kWalk);
    // 600 frames here and 10 seconds in the sim run below are the same length, at 60 frames a
    // second, and have to change together. Each run gets its own data folder, so neither starts
    // from what the other saved.
    auto w = PlayUnderXvfb({"--level", "000", "--frames", "600", "--input", script, "--dump", dir.path + "/window.json", "--data-dir",
                            dir.path + "/u1"});
    ASSERT_EQ(w.code, 0) << w.out << w.err;
    // Without this check the two dumps could agree simply because the script had no effect in
    // either run.
    EXPECT_NE(w.out.find("input: 5 of 5 lines applied"), std::string::npos) << w.out;
    auto s = RunStonewood({"sim", "--level", "000", "--seconds", "10", "--input", script, "--dump", dir.path + "/sim.json", "--data-dir",
                           dir.path + "/u2"});
    ASSERT_EQ(s.code, 0) << s.out << s.err;
    std::string window = dir.Read("window.json"), sim = dir.Read("sim.json");
    // Two empty dumps would compare equal.
    ASSERT_FALSE(sim.empty());
    // EXPECT_EQ would print both dumps in full on a mismatch.
    EXPECT_TRUE(window == sim) << "the window's dump differs from the headless run's";
    // Every frame was played.
    auto state = ReadJson(dir.path + "/window.json");
    EXPECT_EQ(state["frame"], 600);
}

// One pause rule for the window and the headless run: the same script that opens and closes the
// pause menu (the level's Menu button, the Escape key) gives both the same state.
TEST(ScriptedPlay, ThePauseMenuHoldsTheWorldAsTheHeadlessRunDoes) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    std::string script = dir.Write("menu.jsonl",
                                   "{\"t\": 1, \"click\": \"#ui.settingsButton:Button\"}\n"
                                   "{\"t\": 3, \"key\": \"Escape\"}\n"
                                   "{\"t\": 4, \"key\": \"Escape\"}\n");
    auto w = PlayUnderXvfb({"--level", "000", "--frames", "300", "--input", script, "--dump", dir.path + "/window.json", "--layout",
                            dir.path + "/layout.json", "--record", dir.path + "/recorded.jsonl", "--data-dir", dir.path + "/u1"});
    ASSERT_EQ(w.code, 0) << w.out << w.err;
    auto s = RunStonewood({"sim", "--level", "000", "--seconds", "5", "--input", script, "--dump", dir.path + "/sim.json", "--data-dir",
                           dir.path + "/u2"});
    ASSERT_EQ(s.code, 0) << s.out << s.err;
    auto state = ReadJson(dir.path + "/window.json");
    ASSERT_TRUE(state.is_object());
    // Stepped up to the click, held for two seconds, stepped one more, held again.
    EXPECT_EQ(state["frame"], 120);
    EXPECT_TRUE(dir.Read("window.json") == dir.Read("sim.json")) << "the window's dump differs from the headless run's";
    // The window's recording holds the script's lines at their game time: replayed for the two
    // game seconds that were played (and the frame that opens the menu again), the same state.
    auto replay = RunStonewood({"sim", "--level", "000", "--seconds", "2.01", "--input", dir.path + "/recorded.jsonl", "--dump",
                                dir.path + "/replay.json", "--data-dir", dir.path + "/u3"});
    ASSERT_EQ(replay.code, 0) << replay.out << replay.err;
    EXPECT_TRUE(dir.Read("window.json") == dir.Read("replay.json")) << dir.Read("recorded.jsonl");
    auto layout = ReadJson(dir.path + "/layout.json");
    ASSERT_TRUE(layout.is_object());
    EXPECT_EQ(layout["paused"], true);
    bool menu = false;
    for (auto& i : layout["items"])
        if (i["kind"] == "menu") menu = i["text"].get<std::string>().find("Resume") != std::string::npos;
    EXPECT_TRUE(menu) << layout.dump(1);
}

TEST(ScriptedPlay, ALayoutThatCannotBeWrittenFailsTheRun) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    for (const std::string& file : {std::string("/dev/full"), dir.path + "/no/such/folder/layout.json"}) {
        SCOPED_TRACE(file);
        auto r = PlayUnderXvfb({"--level", "000", "--frames", "2", "--layout", file, "--data-dir", dir.path + "/u"});
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(file + ": the layout could not be written"), std::string::npos) << r.err;
    }
}

// x and y are the corner with the smallest coordinates, and w and h extend from it, in the same
// units as the window's width and height.
struct Box {
    double x, y, w, h;
    std::string kind, text;
};

// What a --layout file says was drawn: cards, HUD blocks, banners, world bars, and the windows
// of the game (panels, the pause menu, the rating card).
std::vector<Box> Shown(const nlohmann::json& layout) {
    std::vector<Box> out;
    for (auto& i : layout["items"]) {
        std::string kind = i["kind"];
        auto& r = i["rect"];
        out.push_back({r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>(), kind, i["text"]});
    }
    return out;
}

std::string Describe(const Box& b) {
    return b.kind + " \"" + b.text + "\" at " + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
           std::to_string(b.h);
}

bool IsWindow(const Box& b) { return b.kind == "panel" || b.kind == "menu" || b.kind == "window"; }

// Every level in three shapes, at the start, after a walk and on the victory screen: nothing
// leaves the window, and nothing drawn at one level covers another. World bars may cross each
// other (two fighters side by side), never a card, a banner or the HUD; a window of the game
// stands over the dimmed rest, and over another window only when it is the rating card.
struct LayoutCase {
    const char* level;
    const char* shapeName;
    std::vector<std::string> args;
    int width, height;
};

// One case a level and a shape, so that ctest spreads the window runs over the cores.
class LabelsAndHud : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LabelsAndHud, NeitherOverlapNorLeaveTheWindow) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    const LayoutCase& shape = GetParam();
    const std::string level = shape.level;
    TempDir dir;
    std::string walk = dir.Write("walk.jsonl", kWalk);
    std::string win = dir.Write("win.jsonl", "{\"t\": 0.2, \"call\": \"#match:GameProgress.IncreasePlayerProgress\", \"arg\": 100}\n");
    struct Moment {
        const char* name;
        const char* frames;
        const std::string* script;
    };
    const Moment moments[] = {{"at the start", "90", nullptr}, {"after a walk", "480", &walk}, {"after a win", "1300", &win}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        std::vector<std::string> args = {"--level", level, "--frames", moment.frames, "--layout", dir.path + "/layout.json",
                                         "--data-dir", dir.path + "/u-" + level};
        args.insert(args.end(), shape.args.begin(), shape.args.end());
        if (moment.script) args.insert(args.end(), {"--input", *moment.script});
        auto r = PlayUnderXvfb(args);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        auto layout = ReadJson(dir.path + "/layout.json");
        ASSERT_TRUE(layout.is_object());
        EXPECT_EQ(layout["width"], shape.width);
        EXPECT_EQ(layout["height"], shape.height);
        auto shown = Shown(layout);
        size_t cards = 0, windows = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const Box& a = shown[i];
            cards += a.kind == "card";
            windows += IsWindow(a);
            if (a.kind != "bar" && a.kind != "joystick") {
                EXPECT_TRUE(a.x >= -0.5 && a.y >= -0.5 && a.x + a.w <= shape.width + 0.5 && a.y + a.h <= shape.height + 0.5)
                    << Describe(a) << " leaves the window";
            }
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Box& b = shown[j];
                if (a.kind == "bar" && b.kind == "bar") continue;
                if (a.kind == "joystick" || b.kind == "joystick") continue;
                if (IsWindow(a) != IsWindow(b)) continue;  // over the dimmed rest
                if (IsWindow(a) && (a.kind == "window" || b.kind == "window")) continue;
                bool overlap = a.x < b.x + b.w - 0.5 && b.x < a.x + a.w - 0.5 && a.y < b.y + b.h - 0.5 && b.y < a.y + a.h - 0.5;
                EXPECT_FALSE(overlap) << Describe(a) << " overlaps " << Describe(b);
            }
        }
        if (moment.script == &win) {
            EXPECT_GT(windows, 0u) << "no victory window";
            EXPECT_EQ(cards, 0u) << "world labels over the victory window";
        } else {
            EXPECT_GT(cards, 0u) << "no world label was drawn";
        }
    }
}

std::vector<LayoutCase> LayoutCases() {
    std::vector<LayoutCase> out;
    for (const char* level : {"000", "001", "002"}) {
        out.push_back({level, "landscape", {}, 1280, 720});
        out.push_back({level, "portrait", {"--portrait"}, 720, 1280});
        out.push_back({level, "four_by_three", {"--size", "1024x768"}, 1024, 768});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryLevelAndShape, LabelsAndHud, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string("level") + info.param.level + "_" + info.param.shapeName;
                         });

TEST(ScriptedPlay, AfterAWinOrALossNoNumberOnScreenIsNegative) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    // A full bar starts the side's 15-second hold; the match ends, and the race counts on.
    struct Outcome {
        const char* call;
        const char* title;
        const char* counted;  // the race's own text, still counting below zero
    };
    const Outcome outcomes[] = {{"IncreasePlayerProgress", "Victory!", "Hold your base for -"},
                                {"IncreaseEnemyProgress", "Defeat", "You have -"}};
    // Matches a minus before a digit unless a letter or digit precedes it: "for -3" is caught,
    // "10-20" is not.
    const std::regex negative(R"((^|[^0-9A-Za-z])-[0-9])");
    for (auto [call, title, counted] : outcomes) {
        SCOPED_TRACE(call);
        std::string script = dir.Write("end.jsonl", std::string("{\"t\": 0.2, \"call\": \"#match:GameProgress.") + call + "\", \"arg\": 100}\n");
        // 1260 frames are 21 s. The bar fills at 0.2 s and the 15-second hold ends near 15.2 s,
        // which leaves over 5 s for the race to count below zero.
        auto r = PlayUnderXvfb({"--level", "000", "--frames", "1260", "--input", script, "--layout", dir.path + "/layout.json", "--dump",
                                dir.path + "/state.json", "--data-dir", dir.path + "/u"});
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        auto layout = ReadJson(dir.path + "/layout.json");
        ASSERT_TRUE(layout.is_object());
        bool panel = false;
        for (auto& i : layout["items"]) {
            std::string text = i["text"];
            EXPECT_FALSE(std::regex_search(text, negative)) << i["kind"] << " shows \"" << text << "\"";
            if (i["kind"] == "panel" && text.find(title) != std::string::npos) panel = true;
        }
        EXPECT_TRUE(panel) << "no " << title << " panel on screen";
        // The race itself did count below zero: only the screen is spared it.
        std::string state = dir.Read("state.json");
        // The searched text ends in the minus sign, so finding it proves the count had gone
        // negative; otherwise the screen check could pass just because the run was too short.
        EXPECT_NE(state.find(counted), std::string::npos);
    }
}

}  // namespace

}  // namespace scripted_play_test
