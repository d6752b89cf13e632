/*
 * Builds a match timeline by comparing the world with what the previous call saw, so it has to be
 * called throughout the run. Observe takes a fresh baseline when the scene name changes, then
 * turns differences into marks and finally samples the bars. The outcome is kept from its first
 * sighting, even across scene changes.
 */
#include "app/MatchWatch.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"
#include "game/construction/Building.h"
#include "game/defence/Catapult.h"
#include "game/match/GameProgress.h"
#include "game/match/ScoreManager.h"

namespace {

float BarOf(const Ref<CustomSlider>& s) { return s ? s->value : 0.0f; }

}  // namespace

void MatchWatch::Observe(World& world) {
    if (world.sceneName != m_scene) {
        m_scene = world.sceneName;
        m_buildings.clear();
        // The state at load is the baseline, so stages already built then leave no marks.
        for (Building* b : world.FindObjectsOfType<Building>(true)) m_buildings.push_back({b, {b->currentUpgrade, b->IsStanding()}});
        m_catapultSide = -99;
        // The timeline keeps the first scene's name when later ones load.
        if (m_timeline.scene.empty()) m_timeline.scene = world.sceneName;
    }
    for (auto& [ref, seen] : m_buildings) {
        Building* b = ref.get();
        if (!b) continue;
        bool standing = b->IsStanding();
        // Only a rise counts: 1 to 2 gives "stage 2", a fall just updates the baseline.
        if (b->currentUpgrade > seen.first)
            m_timeline.marks.push_back({world.time(), b->gameObject()->name + " stage " + std::to_string(b->currentUpgrade), b->teamId});
        if (seen.second && !standing) m_timeline.marks.push_back({world.time(), b->gameObject()->name + " destroyed", b->teamId});
        seen = {b->currentUpgrade, standing};
    }
    if (auto* c = world.FindObjectOfType<Catapult>()) {
        int side = c->gameObject()->activeInHierarchy() ? c->teamId : -99;
        if (side != m_catapultSide && m_catapultSide != -99 && side != -99)
            m_timeline.marks.push_back({world.time(), "catapult bought", side});
        // A catapult already active within the first second counts as part of the scene, not as a
        // purchase.
        if (m_catapultSide == -99 && side != -99 && world.time() > 1)
            m_timeline.marks.push_back({world.time(), "catapult bought", side});
        m_catapultSide = side;
    }
    ScoreManager* score = ScoreManager::Instance.get();
    if (m_outcomeAt < 0 && score && (score->won || score->lost)) {
        m_outcome = score->won ? "won" : "lost";
        m_outcomeAt = world.time();
        m_timeline.outcome = m_outcome + " at " + FormatNumber(std::round(world.time())) + " s";
        m_timeline.marks.push_back({world.time(), "player " + m_outcome, -1});
    }
    Sample(world);
}

void MatchWatch::Sample(World& world) {
    if (world.time() < m_nextSample) return;
    GameProgress* gp = GameProgress::Instance.get();
    m_timeline.samples.push_back({world.time(), gp ? BarOf(gp->playerSlider) : 0.0f, gp ? BarOf(gp->enemySlider) : 0.0f});
    // Counted from this frame, not from a fixed grid: a sample at 0.51 s makes the next due at
    // 1.01 s.
    m_nextSample = world.time() + 0.5;
}
