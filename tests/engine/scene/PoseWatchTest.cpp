// Pose changes reach the watchers of the whole subtree below the transform that changed, in the
// order of a walk of that subtree, also after parts of it moved to other parents; and every
// transform below reads a pose version it never read before.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace pose_watch_test {

std::vector<std::string> g_told;

struct PoseProbe : Component {
    void OnPoseChanged() override { g_told.push_back(gameObject()->name); }
};

struct PoseTree : ::testing::Test {
    World world;
    GameObject* a = world.CreateObject("a");
    GameObject* b = world.CreateObject("b", a->transform());
    GameObject* c = world.CreateObject("c", b->transform());
    GameObject* d = world.CreateObject("d", a->transform());
    GameObject* other = world.CreateObject("other");
    void SetUp() override {
        for (GameObject* o : {a, c, d}) o->transform()->AddPoseWatcher(o->AddComponent<PoseProbe>());
        g_told.clear();
    }
    std::vector<std::string> Told(Transform* t) {
        g_told.clear();
        t->SetLocalPosition(t->localPosition() + Vector3(1, 0, 0));
        return g_told;
    }
};

TEST_F(PoseTree, AChangeTellsTheWatchersBelowItInTreeOrder) {
    using L = std::vector<std::string>;
    EXPECT_EQ(Told(a->transform()), (L{"a", "c", "d"}));
    EXPECT_EQ(Told(b->transform()), (L{"c"}));
    EXPECT_EQ(Told(d->transform()), (L{"d"}));
    EXPECT_EQ(Told(other->transform()), L{});

    // b (with c's watcher) moves under `other`: a no longer reaches c, `other` does.
    b->transform()->SetParent(other->transform());
    EXPECT_EQ(Told(a->transform()), (L{"a", "d"}));
    EXPECT_EQ(Told(other->transform()), (L{"c"}));

    // A watcher that leaves is not told; the one beside it still is.
    auto* probe = d->GetComponent<PoseProbe>();
    d->transform()->RemovePoseWatcher(probe);
    EXPECT_EQ(Told(a->transform()), (L{"a"}));

    // The subtree goes back, and a destroyed object's watchers are no longer counted above it.
    b->transform()->SetParent(a->transform());
    EXPECT_EQ(Told(a->transform()), (L{"a", "c"}));
    Destroy(b);
    world.Step(0.1f);
    EXPECT_EQ(Told(a->transform()), (L{"a"}));
    EXPECT_EQ(Told(other->transform()), L{});
}

TEST_F(PoseTree, EveryChangeAboveGivesTheTransformsBelowANewVersion) {
    Transform* leaf = c->transform();
    std::set<uint32_t> seen{leaf->poseVersion()};
    auto fresh = [&](const char* what) {
        EXPECT_TRUE(seen.insert(leaf->poseVersion()).second) << what;
    };
    a->transform()->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    fresh("the root turned");
    b->transform()->SetLocalScale(Vector3(2, 2, 2));
    fresh("the parent scaled");
    // Away and back again, without any other change: versions seen before must not return.
    b->transform()->SetParent(other->transform(), false);
    fresh("moved to another parent");
    b->transform()->SetParent(a->transform(), false);
    fresh("moved back");
    b->transform()->SetParent(nullptr, false);
    fresh("detached");
    b->transform()->SetParent(a->transform(), false);
    fresh("attached again");
    const uint32_t now = leaf->poseVersion();
    d->transform()->SetLocalPosition(Vector3(5, 0, 0));
    other->transform()->SetLocalPosition(Vector3(5, 0, 0));
    EXPECT_EQ(leaf->poseVersion(), now) << "a change beside it or elsewhere";
}

// The world pose a transform keeps for itself follows every change above it.
TEST_F(PoseTree, TheWorldPoseFollowsEveryChangeAbove) {
    Transform* leaf = c->transform();
    leaf->SetLocalPosition(Vector3(0, 1, 2));
    leaf->SetLocalRotation(Quaternion::Euler(10, 0, 0));
    auto expect = [&](const char* what) {
        const Transform* p = leaf->parent();
        const Vector3 pos = p ? p->TransformPoint(leaf->localPosition()) : leaf->localPosition();
        const Quaternion rot = p ? (p->rotation() * leaf->localRotation()).normalized() : leaf->localRotation();
        const Vector3 got = leaf->position();
        const Quaternion turned = leaf->rotation();
        EXPECT_TRUE(got.x == pos.x && got.y == pos.y && got.z == pos.z) << what;
        EXPECT_TRUE(turned.x == rot.x && turned.y == rot.y && turned.z == rot.z && turned.w == rot.w) << what;
    };
    expect("first read");
    expect("read again");
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"root moved", [&] { a->transform()->SetPosition(Vector3(3, 0, 0)); }},
        {"root turned", [&] { a->transform()->SetRotation(Quaternion::Euler(0, 90, 0)); }},
        {"parent scaled", [&] { b->transform()->SetLocalScale(Vector3(2, 1, 1)); }},
        {"parent turned", [&] { b->transform()->SetLocalEulerAngles(Vector3(0, 0, 45)); }},
        {"own position", [&] { leaf->SetLocalPosition(Vector3(1, 1, 1)); }},
        {"own rotation", [&] { leaf->SetLocalRotation(Quaternion::Euler(0, 20, 0)); }},
        {"to another parent", [&] { b->transform()->SetParent(other->transform(), false); }},
        {"that parent moved", [&] { other->transform()->SetPosition(Vector3(0, 0, 9)); }},
        {"detached", [&] { leaf->SetParent(nullptr, false); }},
        {"attached again", [&] { leaf->SetParent(d->transform(), false); }},
    };
    for (const Change& change : changes) {
        change.make();
        expect(change.what);
    }
}

}  // namespace pose_watch_test
