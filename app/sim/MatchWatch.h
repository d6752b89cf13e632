#pragma once
#include <string>
#include <vector>

#include "app/sim/Report.h"
#include "engine/scene/Ref.h"

class World;
class Building;
class EnemyController;

// What a match came to, side 0 being the player's and side 1 the opponent's.
struct MatchFigures {
    int stages[2] = {0, 0};         // building stages each side completed
    int buildingsLost[2] = {0, 0};  // buildings of each side knocked down
    bool catapultBought[2] = {false, false};
    int leaderDeaths = 0;
    int playerDeaths = 0;
};

// Watches a match from outside after every frame: both progress bars and the AI's task over
// time, the key moments (every stage completed, every building destroyed and by whom, the
// catapult bought) and the outcome.
class MatchWatch {
public:
    void Observe(World& world);

    bool decided() const { return m_outcomeAt >= 0; }
    double outcomeAt() const { return m_outcomeAt; }
    const std::string& outcome() const { return m_outcome; }  // "won", "lost" or "undecided"
    const MatchTimeline& timeline() const { return m_timeline; }
    MatchTimeline& timeline() { return m_timeline; }
    const MatchFigures& figures() const { return m_figures; }

private:
    struct Seen {
        Ref<Building> building;
        int stagesDone = 0;
    };
    void WatchBuildings(World& world);
    void WatchCatapult(World& world);
    void WatchDeaths(World& world);
    void Sample(World& world);

    MatchTimeline m_timeline;
    MatchFigures m_figures;
    double m_nextSample = 0;
    double m_outcomeAt = -1;
    std::string m_outcome = "undecided";
    std::vector<Seen> m_buildings;
    int m_catapultSide = -99;
    Ref<Building> m_catapultAim;  // as the catapult aimed in the frame before
    Ref<EnemyController> m_leader;
    bool m_leaderDead = false, m_playerDead = false;
    std::string m_scene;
};
