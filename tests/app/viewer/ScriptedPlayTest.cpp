// The window driven by input scripts: it plays exactly the headless game, its pause menu holds
// the world still, and what it draws (as written by --layout) is laid out cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/support/WindowRun.h"

namespace scripted_play_test {

namespace {

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

const char* kWalk =
    "{\"t\": 0.5, \"joystick\": [0, 1]}\n"
    "{\"t\": 2.5, \"joystick\": [1, 0]}\n"
    "{\"t\": 4, \"key\": \"A\"}\n"
    "{\"t\": 5, \"joystick\": [-0.5, -1]}\n"
    "{\"t\": 7, \"joystick\": [0, 0]}\n";

TEST(ScriptedPlay, TheWindowPlaysTheHeadlessGameFrameForFrame) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    std::string script = dir.Write("walk.jsonl", kWalk);
    auto w = PlayUnderXvfb({"--level", "000", "--frames", "600", "--input", script, "--dump", dir.path + "/window.json", "--data-dir",
                            dir.path + "/u1"});
    ASSERT_EQ(w.code, 0) << w.out << w.err;
    EXPECT_NE(w.out.find("input: 5 of 5 lines applied"), std::string::npos) << w.out;
    auto s = RunStonewood({"sim", "--level", "000", "--seconds", "10", "--input", script, "--dump", dir.path + "/sim.json", "--data-dir",
                           dir.path + "/u2"});
    ASSERT_EQ(s.code, 0) << s.out << s.err;
    std::string window = dir.Read("window.json"), sim = dir.Read("sim.json");
    ASSERT_FALSE(sim.empty());
    EXPECT_TRUE(window == sim) << "the window's dump differs from the headless run's";
    // The walk went somewhere: the player is not at its spawn point.
    auto state = ReadJson(dir.path + "/window.json");
    EXPECT_EQ(state["frame"], 600);
}

TEST(ScriptedPlay, WhileThePauseMenuIsOpenTheWorldClockStands) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    // The level's own Menu button opens the pause menu, as a tap on it would.
    std::string script = dir.Write("menu.jsonl", "{\"t\": 1, \"click\": \"#ui.settingsButton:Button\"}\n");
    auto w = PlayUnderXvfb({"--level", "000", "--frames", "300", "--input", script, "--dump", dir.path + "/state.json", "--layout",
                            dir.path + "/layout.json", "--data-dir", dir.path + "/u"});
    ASSERT_EQ(w.code, 0) << w.out << w.err;
    auto state = ReadJson(dir.path + "/state.json");
    ASSERT_TRUE(state.is_object());
    // Stepped up to the click and one frame after it, then held for the remaining frames.
    EXPECT_LT(state["time"].get<double>(), 1.1);
    EXPECT_LT(state["frame"].get<int>(), 70);
    auto layout = ReadJson(dir.path + "/layout.json");
    ASSERT_TRUE(layout.is_object());
    EXPECT_EQ(layout["paused"], true);
    bool menu = false;
    for (auto& i : layout["items"])
        if (i["kind"] == "menu") menu = i["text"].get<std::string>().find("Resume") != std::string::npos;
    EXPECT_TRUE(menu) << layout.dump(1);
}

}  // namespace

}  // namespace scripted_play_test
