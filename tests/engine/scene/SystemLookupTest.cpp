// Systems and services are looked up by type many times a frame and the answers kept: a system
// added or a service set later must still be found, also after an earlier "none".
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace system_lookup_test {

struct LookupSystem : WorldSystem {};
// A second base first, so that the system's WorldSystem part lies away from its start.
struct LookupPadding {
    virtual ~LookupPadding() = default;
    int padding = 0;
};
struct LookupOffsetSystem : LookupPadding, WorldSystem {};
struct LookupService {
    int id = 0;
};

TEST(SystemLookup, LaterSystemsAndServicesAreFoundAfterAnEarlierNone) {
    World world;
    EXPECT_EQ(world.GetSystem<LookupSystem>(), nullptr);
    EXPECT_EQ(world.GetSystem<LookupOffsetSystem>(), nullptr);
    auto* added = world.AddSystem(std::make_unique<LookupSystem>());
    EXPECT_EQ(world.GetSystem<LookupSystem>(), added);
    auto* offset = world.AddSystem(std::make_unique<LookupOffsetSystem>());
    EXPECT_EQ(world.GetSystem<LookupOffsetSystem>(), offset);
    EXPECT_EQ(world.GetSystem<LookupOffsetSystem>(), offset);  // the kept answer, the same pointer

    EXPECT_EQ(world.GetService<LookupService>(), nullptr);
    auto first = std::make_shared<LookupService>(LookupService{1});
    world.SetService(first);
    EXPECT_EQ(world.GetService<LookupService>(), first.get());
    auto second = std::make_shared<LookupService>(LookupService{2});
    world.SetService(second);
    EXPECT_EQ(world.GetService<LookupService>(), second.get());

    // Another world keeps answers of its own.
    World other;
    EXPECT_EQ(other.GetSystem<LookupSystem>(), nullptr);
    EXPECT_EQ(other.GetService<LookupService>(), nullptr);
}

}  // namespace system_lookup_test
