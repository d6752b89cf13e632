#pragma once
#include <vector>

#include "engine/scene/Ref.h"

class World;
class Building;
class ScoreManager;

// What the end screen tells about the match just played, read from the world frame by frame:
// how long it lasted, how many stages of the player's buildings went up, how many of them were
// brought down. A new scene (a new score keeper) starts the count again.
class EndScreenTally {
public:
    void Update(World& world);
    float seconds() const { return m_seconds; }
    int stagesBuilt() const { return m_built; }
    int buildingsLost() const { return m_lost; }
    // True in the first update of a new scene.
    bool freshScene() const { return m_fresh; }

private:
    struct Seen {
        Ref<Building> building;
        int done = 0;
    };
    const ScoreManager* m_score = nullptr;
    bool m_fresh = false, m_over = false;
    double m_start = -1;
    float m_seconds = 0;
    int m_built = 0, m_lost = 0;
    std::vector<Seen> m_seen;
};
