/*
 * Keeps the figures of the current match, one Update a frame. Each building's finished stages are
 * compared with the number remembered in m_seen, and the difference feeds the totals until the
 * match is decided.
 */
#include "app/viewer/EndScreenTally.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "game/construction/Building.h"
#include "game/match/ScoreManager.h"

void EndScreenTally::Update(World& world) {
    const ScoreManager* score = ScoreManager::Instance.get();
    m_fresh = score != m_score;
    if (m_fresh) {
        m_score = score;
        m_over = false;
        m_start = -1;
        m_seconds = 0;
        m_built = m_lost = 0;
        m_seen.clear();
    }
    if (!score || m_over) return;
    double now = world.time();
    if (score->started && m_start < 0) m_start = now;
    if (m_start >= 0) m_seconds = static_cast<float>(now - m_start);
    // Set before the buildings are counted, so the deciding frame still counts.
    m_over = score->won || score->lost;
    std::erase_if(m_seen, [](const Seen& s) { return !s.building; });
    for (Building* b : world.FindObjectsOfType<Building>()) {
        if (b->teamId != 0) continue;
        int done = static_cast<int>(std::count_if(b->upgrades.begin(), b->upgrades.end(), [](const PurchaseAble& p) { return p.done; }));
        auto it = std::find_if(m_seen.begin(), m_seen.end(), [b](const Seen& s) { return s.building.get() == b; });
        // The first sight is a baseline: stages already finished then are not counted.
        if (it == m_seen.end()) {
            m_seen.push_back({Ref<Building>(b), done});
            continue;
        }
        // From 1 to 3 adds two stages.
        if (done > it->done) m_built += done - it->done;
        else if (done == 0 && it->done > 0) ++m_lost;
        it->done = done;
    }
}
