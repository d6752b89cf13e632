// The world renderer on tiny scenes under a virtual display: ground marks that lie in one plane,
// and where the sun's shadows fall.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>

#include "app/viewer/Sun.h"
#include "tests/support/WindowRun.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace renderer_test {

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kEyeHeight = 20, kHalfFov = 30;  // the scenes' camera looks straight down

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // The pixel showing the ground point (x, 0, z) under the straight-down camera: +X is right
    // on the screen, +Z up.
    const unsigned char* At(float x, float z) const {
        float half = kEyeHeight * std::tan(kHalfFov * 3.14159265f / 180);
        float aspect = static_cast<float>(width) / static_cast<float>(height);
        int px = static_cast<int>(std::lround((0.5f + 0.5f * x / (half * aspect)) * static_cast<float>(width)));
        int py = static_cast<int>(std::lround((0.5f - 0.5f * z / half) * static_cast<float>(height)));
        return &rgb[(static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 3];
    }
};

// Renders `objects` (scene objects, JSON) under a camera 20 units above the origin looking down.
Shot Render(const std::string& objects) {
    TempDir dir;
    std::string scene = dir.Write("scene.json", R"({ "objects": [
  { "id": "cam", "tag": "MainCamera", "position": [0, 20, 0], "rotation": [90, 0, 0],
    "components": [ { "type": "Camera" } ] },
  { "id": "ground", "components": [ { "type": "Shape", "mesh": "box", "material": "Ground",
    "size": [60, 0.1, 60], "center": [0, -0.05, 0] } ] },
  )" + objects + "] }");
    std::string png = dir.path + "/shot.png";
    auto r = PlayUnderXvfb({"--scene", scene, "--frames", "3", "--screenshot", png, "--data-dir", dir.path + "/user"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    Shot shot;
    int n = 0;
    unsigned char* p = stbi_load(png.c_str(), &shot.width, &shot.height, &n, 3);
    if (!p) {
        ADD_FAILURE() << "no screenshot: " << r.err;
        return shot;
    }
    shot.rgb.assign(p, p + static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 3);
    stbi_image_free(p);
    EXPECT_EQ(shot.width, kWidth);
    EXPECT_EQ(shot.height, kHeight);
    return shot;
}

int Brightness(const unsigned char* c) { return c[0] + c[1] + c[2]; }

}  // namespace

// A red disc and a smaller blue one in the same plane as the ground, one on the other: every
// pixel of the blue one is the same blue, every pixel of the red rim the same red.
TEST(Renderer, CoplanarGroundMarksDoNotMix) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    Shot shot = Render(R"(
  { "id": "big", "components": [ { "type": "Shape", "mesh": "disc", "material": "Red", "size": [12, 0.02, 12] } ] },
  { "id": "small", "components": [ { "type": "Shape", "mesh": "disc", "material": "Blue", "size": [6, 0.02, 6] } ] },
  { "id": "slab", "position": [-4.5, 0, 0], "components": [ { "type": "Shape", "mesh": "box", "material": "Sand", "size": [1.5, 0.02, 1.5] } ] }
)");
    ASSERT_FALSE(shot.rgb.empty());
    struct Area {
        const char* what;
        float x0, z0, x1, z1;
        bool blue;  // which disc should show
    };
    // Squares well inside each colour, so that the discs' many-sided rims stay out of them.
    const Area areas[] = {{"inner disc", -1.8f, -1.8f, 1.8f, 1.8f, true}, {"rim, right", 3.6f, -1.0f, 5.2f, 1.0f, false},
                          {"rim, top", -1.0f, 3.6f, 1.0f, 5.2f, false}};
    for (const Area& a : areas) {
        const unsigned char* first = shot.At(a.x0, a.z0);
        int odd = 0;
        for (float x = a.x0; x <= a.x1; x += 0.05f)
            for (float z = a.z0; z <= a.z1; z += 0.05f) {
                const unsigned char* c = shot.At(x, z);
                bool blue = c[2] > c[0];
                if (blue != a.blue || std::abs(c[0] - first[0]) + std::abs(c[1] - first[1]) + std::abs(c[2] - first[2]) > 6) ++odd;
            }
        EXPECT_EQ(odd, 0) << a.what << ": pixels of another colour";
    }
    // The sand slab lies on the red rim and shows whole, though a little lower than the discs.
    const unsigned char* sand = shot.At(-4.5f, 0);
    EXPECT_GT(sand[1], sand[2] + 30) << "the slab is hidden under the disc it lies on";
}

// A pillar stands in the sun right under the camera (only its top shows): the ground where its
// shadow should fall, along the sun's rays from its top, is darker than the ground the same
// distance away on its sunny side.
TEST(Renderer, AShadowFallsWhereTheSunSays) {
    if (auto why = WhyNoWindow(); !why.empty()) GTEST_SKIP() << why;
    const float px = 0, pz = 0, height = 4;
    Shot shot = Render(R"(
  { "id": "pillar", "components": [ { "type": "Shape", "mesh": "box", "material": "Stone", "size": [1, 4, 1], "center": [0, 2, 0] } ] }
)");
    ASSERT_FALSE(shot.rgb.empty());
    Vector3 sun = SunDirection();
    // The ray through the pillar's top reaches the ground this far from its foot.
    float reach = height / -sun.y;
    for (float f : {0.55f, 0.8f}) {
        float sx = px + sun.x * reach * f, sz = pz + sun.z * reach * f;
        float lx = px - sun.x * reach * f, lz = pz - sun.z * reach * f;
        EXPECT_LT(Brightness(shot.At(sx, sz)) + 40, Brightness(shot.At(lx, lz))) << "at " << f << " of the shadow's length";
    }
    // Past its tip the ground is in the sun again.
    float ex = px + sun.x * reach * 1.4f, ez = pz + sun.z * reach * 1.4f;
    float lx = px - sun.x * reach * 1.4f, lz = pz - sun.z * reach * 1.4f;
    EXPECT_NEAR(Brightness(shot.At(ex, ez)), Brightness(shot.At(lx, lz)), 6);
}

}  // namespace renderer_test
