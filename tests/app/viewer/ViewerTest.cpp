// The game window under a virtual display: what it shows, what a press does, and that its
// recording replays headless to the same state.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/WindowRun.h"

#include <stb_image.h>

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace viewer_test {

namespace {

bool HaveXvfb() { return WhyNoWindow().empty(); }

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Load(const std::string& path) {
        int n = 0;
        unsigned char* p = stbi_load(path.c_str(), &width, &height, &n, 3);
        if (!p) return false;
        rgb.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        stbi_image_free(p);
        return true;
    }
    // Distinct colours (quantised) inside a region given in fractions of the picture.
    size_t Colours(float x0, float y0, float x1, float y1) const {
        std::set<int> seen;
        for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y)
            for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
                const unsigned char* c = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
                seen.insert((c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4));
            }
        return seen.size();
    }
};

TEST(Viewer, ScreenshotOfLevel000ShowsTheWorldAndTheHud) {
    if (!HaveXvfb()) GTEST_SKIP() << "no viewer in this build, or xvfb-run is not installed";
    TempDir dir;
    std::string png = dir.path + "/shot.png";
    auto r = PlayUnderXvfb({"--level", "000", "--frames", "180", "--screenshot", png, "--data-dir", dir.path + "/user"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("p50"), std::string::npos) << r.out;  // frame-time percentiles
    Picture pic;
    ASSERT_TRUE(pic.Load(png));
    EXPECT_EQ(pic.width, 1280);
    EXPECT_EQ(pic.height, 720);
    EXPECT_GT(pic.Colours(0, 0, 1, 1), 40u);           // a lit world, not a flat fill
    EXPECT_GT(pic.Colours(0, 0, 1, 0.15f), 3u);        // the HUD's top band: bars and counters
    Picture portrait;
    std::string png2 = dir.path + "/portrait.png";
    r = PlayUnderXvfb({"--level", "000", "--portrait", "--frames", "5", "--screenshot", png2, "--data-dir", dir.path + "/user"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(portrait.Load(png2));
    EXPECT_EQ(portrait.width, 720);
    EXPECT_EQ(portrait.height, 1280);
}

const char* kToggleScene = R"({ "objects": [
  { "id": "cam", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0], "components": [ { "type": "Camera" } ] },
  { "id": "box", "components": [ { "type": "Shape", "mesh": "box" } ] },
  { "id": "music", "components": [ { "type": "Toggle", "anchor": [0.5, 0.5], "size": [400, 200] } ] }
] })";

TEST(Viewer, APressSwitchesAToggleAndTheRecordingReplaysHeadless) {
    if (!HaveXvfb()) GTEST_SKIP() << "no viewer in this build, or xvfb-run is not installed";
    TempDir dir;
    std::string scene = dir.Write("toggle.json", kToggleScene);
    std::string rec = dir.path + "/session.jsonl";
    auto r = PlayUnderXvfb({"--scene", scene, "--frames", "20", "--tap", "5,0.5,0.5", "--record", rec, "--data-dir", dir.path + "/user"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string recorded = dir.Read("session.jsonl");
    EXPECT_NE(recorded.find("\"click\":\"#music:Toggle\""), std::string::npos) << recorded;

    // Replayed headless, the toggle ends off, as it did on screen.
    std::string dump = dir.path + "/dump.json";
    auto s = RunStonewood({"sim", "--scene", scene, "--seconds", "0.34", "--input", rec, "--dump", dump, "--data-dir", dir.path + "/user"});
    ASSERT_EQ(s.code, 0) << s.out << s.err;
    std::ifstream in(dump);
    auto state = nlohmann::json::parse(in);
    bool found = false;
    for (auto& o : state["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "Toggle") {
                found = true;
                EXPECT_EQ(c["fields"]["isOn"], false) << c.dump();
            }
    EXPECT_TRUE(found);
}

// A machine without a sound card: the sound library's complaints stay out of the terminal and
// one line says that the game plays silently.
TEST(Viewer, WithoutASoundDeviceOneLineSaysSoAndTheGamePlays) {
    if (!HaveXvfb()) GTEST_SKIP() << "no viewer in this build, or xvfb-run is not installed";
    TempDir dir;
    std::string scene = dir.Write("toggle.json", kToggleScene);
    auto r = PlayUnderXvfb({"--scene", scene, "--frames", "3", "--data-dir", dir.path + "/user"}, "alsa",
                           {{"AUDIODEV", "stonewood-no-such-device"}});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    size_t first = r.err.find("no sound output");
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no sound output", first + 1), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("frames 3"), std::string::npos) << r.out;
}

}  // namespace

}  // namespace viewer_test
