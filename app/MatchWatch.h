#pragma once
#include <string>
#include <utility>
#include <vector>

#include "app/Report.h"
#include "engine/scene/Ref.h"

class World;
class Building;

// Watches a match from outside after every frame: both progress bars over time, the key moments
// (stages completed, buildings destroyed, the catapult bought) and the outcome.
class MatchWatch {
public:
    void Observe(World& world);

    bool decided() const { return m_outcomeAt >= 0; }
    double outcomeAt() const { return m_outcomeAt; }
    const std::string& outcome() const { return m_outcome; }  // "won", "lost" or "undecided"
    const MatchTimeline& timeline() const { return m_timeline; }

private:
    void Sample(World& world);

    MatchTimeline m_timeline;
    double m_nextSample = 0;
    double m_outcomeAt = -1;
    std::string m_outcome = "undecided";
    // Stage count and standing flag per building, as last seen.
    std::vector<std::pair<Ref<Building>, std::pair<int, bool>>> m_buildings;
    int m_catapultSide = -99;
    std::string m_scene;
};
