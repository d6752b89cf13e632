/*
 * Checks collider geometry in two stages, first the exact shapes and then the broadphase that
 * proposes pairs of bounding boxes. A table of placed shape pairs is run through both the direct
 * overlap test and the physics world's pair search, and a second test keeps that table complete.
 * One test follows collider sizes through parent scale and rotation. The grid tests compute their
 * expected pairs with a plain double loop over the same boxes, so they hold no stored results, and
 * they compare whole vectors, which makes the order of the pairs count too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/GridBroadphase.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace shapes_test {

namespace {

enum class Kind { Sphere, Box, Capsule, Controller };

const char* Name(Kind k) {
    switch (k) {
        case Kind::Sphere: return "Sphere";
        case Kind::Box: return "Box";
        case Kind::Capsule: return "Capsule";
        case Kind::Controller: return "Controller";
    }
    // There is no default case, so a compiler that warns about unhandled enum values can point at
    // a Kind missing above.
    return "?";
}

// Every kind at unit "size": sphere radius 0.5, box 1x1x1, capsule and controller radius 0.5
// and height 2 along Y.
Collider* Make(World& w, Kind k, const Vector3& pos, const Vector3& euler = {}, const Vector3& scale = Vector3::one()) {
    GameObject* go = w.CreateObject(Name(k));
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    go->transform()->SetLocalScale(scale);
    switch (k) {
        case Kind::Sphere: return go->AddComponent<SphereCollider>();
        case Kind::Box: return go->AddComponent<BoxCollider>();
        case Kind::Capsule: return go->AddComponent<CapsuleCollider>();
        case Kind::Controller: return go->AddComponent<CharacterController>();
    }
    // Reached just by a Kind without a case above. The tests use the returned pointer unchecked,
    // so a new Kind needs its case here before it goes into the table.
    return nullptr;
}

// One placed pair with its expected answer. For example, a unit box turned 45 degrees about Y
// reaches 0.707 along X instead of 0.5, so with a sphere of radius 0.5 it touches up to 1.207, and
// the row at 1.15 must overlap. Two capsules crossed at right angles are as far apart as their X
// offset, so 1.01 misses and 0.9 hits against radii that sum to 1.
struct OverlapCase {
    Kind a;
    Kind b;
    Vector3 offset;  // position of b; a stays at the origin
    Vector3 eulerB;
    bool overlap;
    const char* why;
};

// Distances are chosen a little inside or outside the touching distance of each pair.
const OverlapCase kCases[] = {
    {Kind::Sphere, Kind::Sphere, {0.99f, 0, 0}, {}, true, "centres closer than the radii"},
    {Kind::Sphere, Kind::Sphere, {0.6f, 0.6f, 0.6f}, {}, false, "diagonal gap"},
    {Kind::Sphere, Kind::Box, {0.99f, 0, 0}, {}, true, "face contact"},
    {Kind::Sphere, Kind::Box, {0.9f, 0.9f, 0}, {}, false, "the box corner is rounded off by the sphere"},
    {Kind::Sphere, Kind::Box, {1.15f, 0, 0}, {0, 45, 0}, true, "rotated box reaches with its edge"},
    {Kind::Sphere, Kind::Capsule, {0, 0.5f, 0.95f}, {}, true, "side of the capsule's cylinder"},
    {Kind::Sphere, Kind::Capsule, {0, 2.01f, 0}, {}, false, "beyond the cap"},
    {Kind::Sphere, Kind::Controller, {0.95f, -0.4f, 0}, {}, true, "side of the mover"},
    {Kind::Sphere, Kind::Controller, {0, -2.02f, 0}, {}, false, "under the mover's cap"},
    {Kind::Box, Kind::Box, {0.99f, 0.99f, 0.99f}, {}, true, "corners overlap"},
    {Kind::Box, Kind::Box, {1.3f, 1.3f, 0}, {0, 0, 45}, false, "rotated box: bounds overlap, boxes do not"},
    {Kind::Box, Kind::Box, {1.2f, 0, 0}, {0, 45, 0}, true, "rotated box: its edge enters the face"},
    {Kind::Box, Kind::Capsule, {0, 1.49f, 0}, {}, true, "capsule cap on the top face"},
    {Kind::Box, Kind::Capsule, {0.9f, 0, 0.9f}, {}, false, "capsule beside the vertical edge"},
    {Kind::Box, Kind::Capsule, {0.6f, 0, 0.6f}, {90, 0, 0}, true, "lying capsule across the edge"},
    {Kind::Box, Kind::Controller, {0, 1.51f, 0}, {}, false, "mover just above the box"},
    {Kind::Box, Kind::Controller, {0.99f, 0.8f, 0}, {}, true, "mover against the face"},
    {Kind::Capsule, Kind::Capsule, {0.99f, 0, 0}, {}, true, "side by side"},
    {Kind::Capsule, Kind::Capsule, {1.01f, 0.3f, 0}, {90, 0, 0}, false, "crossed, just apart"},
    {Kind::Capsule, Kind::Capsule, {0.9f, 0.3f, 0}, {90, 0, 0}, true, "crossed, touching"},
    {Kind::Capsule, Kind::Controller, {0, 1.99f, 0}, {}, true, "stacked caps"},
    {Kind::Capsule, Kind::Controller, {0.8f, 0, 0.8f}, {}, false, "diagonal gap"},
    {Kind::Controller, Kind::Controller, {0.5f, 0.5f, 0}, {}, true, "two movers squeezed"},
    {Kind::Controller, Kind::Controller, {0, 0, 1.01f}, {}, false, "two movers apart"},
};

TEST(ColliderOverlap, EveryPairOfShapeKinds) {
    for (const OverlapCase& c : kCases) {
        for (bool swapped : {false, true}) {
            // A fresh world for each run, since the pair count below would otherwise include
            // colliders left from earlier cases.
            World w;
            Collider* a = Make(w, c.a, {});
            Collider* b = Make(w, c.b, c.offset, c.eulerB);
            // Swaps just the pointers. The objects keep their creation order and places, while the
            // argument order of the overlap test and the choice of trigger change sides.
            if (swapped) std::swap(a, b);
            SCOPED_TRACE(std::string(Name(c.a)) + " / " + Name(c.b) + ": " + c.why + (swapped ? " (swapped)" : ""));
            EXPECT_EQ(Shapes::Overlap(a->ComputeWorldShape(), b->ComputeWorldShape()), c.overlap);
            // The same answer through the contact search, with one of them a trigger.
            a->SetTrigger(true);
            std::vector<std::pair<Collider*, Collider*>> pairs;
            w.GetSystem<PhysicsWorld>()->FindPairs(pairs);
            // An exact count, so a pair reported twice fails just as a missed one does.
            EXPECT_EQ(pairs.size(), c.overlap ? 1u : 0u);
        }
    }
}

// Guards the table itself: each combination of kinds needs at least one overlapping and one
// separate case, in whichever order the row names them.
TEST(ColliderOverlap, EveryKindIsCovered) {
    // Listed by hand, so a new Kind must be added here as well or its missing rows go unnoticed.
    const Kind all[] = {Kind::Sphere, Kind::Box, Kind::Capsule, Kind::Controller};
    for (Kind a : all)
        for (Kind b : all) {
            int yes = 0, no = 0;
            for (const OverlapCase& c : kCases)
                if ((c.a == a && c.b == b) || (c.a == b && c.b == a)) (c.overlap ? yes : no)++;
            EXPECT_TRUE(yes > 0 && no > 0) << Name(a) << " / " << Name(b);
        }
}

TEST(ColliderShape, FollowsScaleRotationAndParent) {
    World w;
    GameObject* parent = w.CreateObject("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    parent->transform()->SetEulerAngles({0, 90, 0});
    GameObject* child = w.CreateObject("Child", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});  // 2 units along the parent's +X = world -Z

    auto* sphere = child->AddComponent<SphereCollider>();
    sphere->SetCenter({0, 1, 0});
    WorldShape s = sphere->ComputeWorldShape();
    // The child's offset (1, 0, 0) is doubled and turned to (0, 0, -2), the centre (0, 1, 0) is
    // doubled to (0, 2, 0), and the parent adds (10, 0, 0).
    EXPECT_TRUE(s.a == Vector3(10, 2, -2));
    EXPECT_FLOAT_EQ(s.radius, 1.0f);

    auto* box = child->AddComponent<BoxCollider>();
    box->SetSize({1, 2, 3});
    Aabb b = box->bounds();  // the parent's yaw turns the box's X into world Z
    // Size (1, 2, 3) doubles to (2, 4, 6), then the quarter turn exchanges X and Z, giving (6, 4,
    // 2).
    EXPECT_NEAR(b.size().x, 6, 1e-4);
    EXPECT_NEAR(b.size().y, 4, 1e-4);
    EXPECT_NEAR(b.size().z, 2, 1e-4);

    auto* capsule = child->AddComponent<CapsuleCollider>();
    capsule->SetDirection(0);  // along local X: world Z after the yaw
    capsule->SetHeight(3);
    capsule->SetRadius(0.25f);
    WorldShape c = capsule->ComputeWorldShape();
    // The two points are the centres of the caps, so their distance is the height less two radii:
    // 6 - 1 = 5. The absolute value leaves open which end comes first.
    EXPECT_NEAR(std::fabs(c.a.z - c.b.z), 2 * (3 - 0.5f), 1e-4);  // height 6, radius 0.5
    EXPECT_NEAR(c.a.x, c.b.x, 1e-4);
    EXPECT_FLOAT_EQ(c.radius, 0.5f);

    // Non-uniform scale: the sphere takes the largest axis, the mover stays upright.
    child->transform()->SetLocalScale({1, 3, 1});
    // The parent's 2 times the local (1, 3, 1) is (2, 6, 2), and 0.5 * 6 = 3.
    EXPECT_FLOAT_EQ(sphere->ComputeWorldShape().radius, 3.0f);
    auto* mover = child->AddComponent<CharacterController>();
    WorldShape m = mover->ComputeWorldShape();
    EXPECT_NEAR(m.a.x, m.b.x, 1e-5);
    EXPECT_NEAR(m.a.z, m.b.z, 1e-5);
    // The radius follows the horizontal scale and the height the vertical one, so the tall Y scale
    // must not widen the mover. The sign matters here: b is the upper end.
    EXPECT_NEAR(m.b.y - m.a.y, 12 - 2 * 1.0f, 1e-4);  // height 2*2*3, radius 0.5*2
}

// The grid must find exactly the pairs a brute-force search finds, whatever the mix of sizes.
TEST(GridBroadphase, FindsTheSamePairsAsBruteForce) {
    // A fixed seed makes a failure repeatable. C++ leaves the order of the draws within one
    // argument list open, so compilers may build different boxes, which is harmless as the
    // expected pairs come from the same boxes.
    RandomGenerator rng(7);
    for (int round = 0; round < 6; ++round) {
        // Grows from 50 boxes in a half-width of 10 to 800 in a half-width of 70.
        int n = 50 + round * 150;
        float arena = 10.0f + static_cast<float>(round) * 12.0f;
        std::vector<Aabb> boxes;
        for (int i = 0; i < n; ++i) {
            Vector3 c(rng.Range(-arena, arena), rng.Range(0.0f, 3.0f), rng.Range(-arena, arena));
            float s = (i % 37 == 0) ? rng.Range(10.0f, 40.0f) : rng.Range(0.1f, 2.5f);  // a few big zones
            Vector3 h(s * rng.Range(0.2f, 1.0f), rng.Range(0.1f, 1.0f), s * rng.Range(0.2f, 1.0f));
            boxes.push_back({c - h, c + h});
        }
        // NaN has no cell number and no place in a sort. The grid must still agree with what
        // Overlaps says about this box and lose no pair among the others.
        if (round == 5) boxes[3] = {Vector3(NAN, 0, 0), Vector3(NAN, 1, 1)};  // a broken transform
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (boxes[static_cast<size_t>(i)].Overlaps(boxes[static_cast<size_t>(j)]) && (i + j) % 3 != 0)
                    expected.emplace_back(i, j);
        GridBroadphase grid;
        std::vector<std::pair<int, int>> found;
        // The filter must match the one in the loop above. It drops (1, 2), whose sum is 3, and
        // keeps (1, 3).
        grid.FindPairs(boxes.data(), n, found, [](int i, int j) { return (i + j) % 3 != 0; });
        EXPECT_EQ(found, expected) << "round " << round;  // same pairs, same order

        // With tags, only the pairs whose tags together hold both bits (the wide boxes too).
        std::vector<uint8_t> tags;
        for (int i = 0; i < n; ++i) tags.push_back(static_cast<uint8_t>(rng.Range(0, 4)));
        std::vector<std::pair<int, int>> tagged;
        // Filtering the expected list keeps its order and the rule on index sums. Tags 1 and 2
        // combine to 3 and pass, as do 3 and 0, while 1 and 1 do not.
        for (auto [i, j] : expected)
            if ((tags[static_cast<size_t>(i)] | tags[static_cast<size_t>(j)]) == 3) tagged.emplace_back(i, j);
        // The vector still holds the untagged result, so this passes only if the call replaces the
        // contents instead of appending.
        grid.FindPairs(boxes.data(), tags.data(), 3, n, found, [](int i, int j) { return (i + j) % 3 != 0; });
        EXPECT_EQ(found, tagged) << "round " << round << " with tags";
    }
}

// A handful of boxes are paired without a grid: the same pairs again, with touching boxes,
// boxes that begin at the same x, a wide one and a broken one among them.
TEST(GridBroadphase, FewBoxesFindTheSamePairsAsBruteForce) {
    RandomGenerator rng(5);
    // Shared by all sizes on purpose of the check: anything kept from a smaller run would show up
    // in the next one.
    GridBroadphase grid;
    // 0 and 1 can give no pairs, and with 0 the data pointers may be null.
    for (int n : {0, 1, 2, 3, 9, 24}) {
        std::vector<Aabb> boxes;
        std::vector<uint8_t> tags;
        for (int i = 0; i < n; ++i) {
            // On a coarse lattice, so that sides touch and lower corners coincide.
            Vector3 c(static_cast<float>(rng.Range(0, 6)) * 0.5f, 0, static_cast<float>(rng.Range(0, 6)) * 0.5f);
            // The X width equals the lattice step, so a box from 0.5 to 1 shares a side with one
            // that starts at 1.
            boxes.push_back({c, c + Vector3(0.5f, 1, static_cast<float>(rng.Range(1, 3)) * 0.5f)});
            tags.push_back(static_cast<uint8_t>(rng.Range(0, 4)));
        }
        // It spans the whole lattice in X, but its Z ends at -0.2 while the lattice starts at 0,
        // so it must be rejected on Z after matching on X.
        if (n > 3) boxes[1] = {Vector3(-10, 0, -10), Vector3(10, 1, -0.2f)};  // wide
        if (n > 3) boxes[2] = {Vector3(NAN, 0, 0), Vector3(NAN, 1, 1)};     // broken
        std::vector<std::pair<int, int>> expected, tagged;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (boxes[static_cast<size_t>(i)].Overlaps(boxes[static_cast<size_t>(j)])) {
                    expected.emplace_back(i, j);
                    if ((tags[static_cast<size_t>(i)] | tags[static_cast<size_t>(j)]) == 3) tagged.emplace_back(i, j);
                }
        std::vector<std::pair<int, int>> found;
        grid.FindPairs(boxes.data(), n, found, [](int, int) { return true; });
        EXPECT_EQ(found, expected) << n << " boxes";
        grid.FindPairs(boxes.data(), tags.data(), 3, n, found, [](int, int) { return true; });
        EXPECT_EQ(found, tagged) << n << " boxes, with tags";
    }
}

}  // namespace

// Layouts that stress the cell choice and the rounding at cell borders, against brute force.
TEST(GridBroadphase, AwkwardLayoutsFindTheSamePairsAsBruteForce) {
    // A named recipe that makes box i of a layout from its index, random draws or both.
    struct Layout {
        const char* name;
        std::function<Aabb(int, RandomGenerator&)> box;
    };
    auto cube = [](Vector3 c, float h) { return Aabb{c - Vector3(h, h, h), c + Vector3(h, h, h)}; };
    // The numbers set up the edge cases. Line boxes step 0.7 with side 0.8, so just direct
    // neighbours meet. Lattice boxes have side 1 and step 1, so they meet exactly at their
    // borders, 20 to a row. Near 1e5 a float moves in steps of about 0.008, and near 2e5 of about
    // 0.016, so cell borders are computed with coarse rounding.
    const Layout layouts[] = {
        {"all in one spot", [&](int, RandomGenerator& r) { return cube({r.Range(-0.01f, 0.01f), 0, 0}, 0.5f); }},
        {"a long thin line", [&](int i, RandomGenerator& r) { return cube({static_cast<float>(i) * 0.7f, 0, r.Range(-0.1f, 0.1f)}, 0.4f); }},
        {"a lattice of touching boxes",
         [&](int i, RandomGenerator&) { return cube({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)}, 0.5f); }},
        {"far from the origin",
         [&](int, RandomGenerator& r) { return cube({1e5f + r.Range(0.0f, 40.0f), 0, -2e5f + r.Range(0.0f, 40.0f)}, r.Range(0.2f, 1.5f)); }},
        {"mostly tiny with some wide",
         [&](int i, RandomGenerator& r) {
             Vector3 c(r.Range(-30.0f, 30.0f), r.Range(0.0f, 2.0f), r.Range(-30.0f, 30.0f));
             // The low and high sides are drawn separately, so the box is not centred on c. It can
             // be 24 long in X but is 0.4 deep in Z.
             if (i % 9 == 0) return Aabb{c - Vector3(r.Range(1.0f, 12.0f), 1, 0.2f), c + Vector3(r.Range(1.0f, 12.0f), 1, 0.2f)};
             return cube(c, r.Range(0.05f, 0.3f));
         }},
        {"a dense crowd over a few cells",  // long runs in a row and in the row below, most boxes meeting
         [&](int, RandomGenerator& r) { return cube({r.Range(0.0f, 3.0f), r.Range(0.0f, 0.5f), r.Range(0.0f, 3.0f)}, r.Range(0.3f, 0.5f)); }},
        {"stacked in height", [&](int i, RandomGenerator& r) { return cube({r.Range(0.0f, 3.0f), static_cast<float>(i) * 0.9f, 0}, 0.5f); }},
    };
    for (const Layout& layout : layouts) {
        // Seeded anew for each layout, so adding or reordering layouts leaves the boxes of the
        // others unchanged.
        RandomGenerator rng(11);
        const int n = 400;
        std::vector<Aabb> boxes;
        for (int i = 0; i < n; ++i) boxes.push_back(layout.box(i, rng));
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (boxes[static_cast<size_t>(i)].Overlaps(boxes[static_cast<size_t>(j)])) expected.emplace_back(i, j);
        GridBroadphase grid;
        std::vector<std::pair<int, int>> found;
        grid.FindPairs(boxes.data(), n, found, [](int, int) { return true; });
        EXPECT_EQ(found, expected) << layout.name;
        // The grid built once answers box queries with the same pairs.
        grid.Build(boxes.data(), n);
        std::vector<std::pair<int, int>> queried;
        for (int i = 0; i < n; ++i)
            grid.ForEachOverlap(boxes[static_cast<size_t>(i)], [&](int j) {
                // A query with a box from the grid can report that box itself, and meets each pair
                // from both ends. Keeping j > i leaves each pair once.
                if (j > i) queried.emplace_back(i, j);
            });
        // Sorted because the order in which a query visits boxes is not part of the check, while
        // the expected list ascends by i and then j.
        std::sort(queried.begin(), queried.end());
        EXPECT_EQ(queried, expected) << layout.name << " (queries)";
    }
}

}  // namespace shapes_test
