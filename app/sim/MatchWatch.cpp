/*
 * Follows a match from outside by comparing the world at each Observe with what the previous call
 * saw. The differences become timeline marks and figures: stages built, buildings lost, the
 * catapult changing hands, deaths. A new scene name renews the list of buildings, while the
 * figures and the timeline carry on. The progress bars are sampled at intervals of game time.
 */
#include "app/sim/MatchWatch.h"

#include <cmath>

#include "app/sim/ProgressLine.h"
#include "engine/core/Format.h"
#include "engine/scene/World.h"
#include "game/characters/CustomSlider.h"
#include "game/characters/EnemyController.h"
#include "game/characters/NPC.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/Building.h"
#include "game/defence/Catapult.h"
#include "game/match/GameProgress.h"
#include "game/match/ScoreManager.h"

namespace {

float BarOf(const Ref<CustomSlider>& s) { return s ? s->value : 0.0f; }
// Team 0 is the player's side and any other id the opponent's, so the result can index the
// two-element figures.
int SideOf(int teamId) { return teamId == 0 ? 0 : 1; }
const char* Owner(int side) { return side == 0 ? "player's " : "opponent's "; }

int StagesDone(const Building& b) {
    int done = 0;
    for (const PurchaseAble& stage : b.upgrades) done += stage.done ? 1 : 0;
    return done;
}

// Height is ignored: (0, 5, 0) and (3, 0, 4) are 5 apart.
float FlatDistance(const Vector3& a, const Vector3& b) {
    Vector3 d = a - b;
    d.y = 0;
    return d.magnitude();
}

// Who knocked the building down, as far as can be seen from outside: the other side's leader
// or player standing at it, else its troops there, else the catapult aiming at it.
std::string Destroyer(World& world, const Building& b, const Building* catapultAim) {
    constexpr float kAtTheBuilding = 3.0f;  // a little more than a strike's reach
    const Vector3 at = b.transform()->position();
    const int side = SideOf(b.teamId);
    if (side == 0) {
        if (auto* leader = world.FindObjectOfType<EnemyController>())
            if (!leader->dead && FlatDistance(leader->transform()->position(), at) <= kAtTheBuilding) return "the leader";
    } else if (PlayerMovement* player = PlayerMovement::Instance.get()) {
        if (!player->dead && FlatDistance(player->transform()->position(), at) <= kAtTheBuilding) return "the player";
    }
    for (NPC* troop : world.FindObjectsOfType<NPC>())
        if (SideOf(troop->teamId) != side && FlatDistance(troop->transform()->position(), at) <= kAtTheBuilding) return "troops";
    // The catapult's aim of the frame before: by now it has turned to another building. It keeps
    // its last target when the other side has nothing standing, even one of its own side's.
    if (auto* c = world.FindObjectOfType<Catapult>())
        if (catapultAim == &b) return SideOf(c->teamId) != side ? "the catapult" : "its own side's catapult";
    return "unseen";
}

}  // namespace

void MatchWatch::Observe(World& world) {
    // Each building enters with the stages it already has, so those are not counted as built
    // during the match. The value -99 stands for no catapult in play.
    if (world.sceneName != m_scene) {
        m_scene = world.sceneName;
        m_buildings.clear();
        for (Building* b : world.FindObjectsOfType<Building>(true)) m_buildings.push_back({b, StagesDone(*b)});
        m_catapultSide = -99;
        if (m_timeline.scene.empty()) {
            m_timeline.scene = world.sceneName;
            m_timeline.title = LevelTitle(world);
        }
    }
    // Has to run before WatchCatapult, which overwrites the aim that Destroyer needs from the
    // previous call.
    WatchBuildings(world);
    WatchCatapult(world);
    WatchDeaths(world);
    ScoreManager* score = ScoreManager::Instance.get();
    // Only the first outcome is kept, because m_outcomeAt is no longer negative after it.
    if (m_outcomeAt < 0 && score && (score->won || score->lost)) {
        m_outcome = score->won ? "won" : "lost";
        m_outcomeAt = world.time();
        m_timeline.outcome = m_outcome + " at " + FormatNumber(std::round(world.time())) + " s";
        m_timeline.marks.push_back({world.time(), "player " + m_outcome, -1});
    }
    Sample(world);
}

void MatchWatch::WatchBuildings(World& world) {
    for (Seen& seen : m_buildings) {
        Building* b = seen.building.get();
        if (!b) continue;
        const int side = SideOf(b->teamId);
        const int done = StagesDone(*b);
        // A jump from 1 to 3 between two calls marks stages 2 and 3 and adds 2. When the count has
        // fallen, the loop does not run.
        for (int stage = seen.stagesDone + 1; stage <= done; ++stage) {
            m_timeline.marks.push_back({world.time(), Owner(side) + b->gameObject()->name + " stage " + std::to_string(stage), side});
            ++m_figures.stages[side];
        }
        // A building that falls loses every stage at once.
        if (seen.stagesDone > 0 && done == 0) {
            m_timeline.marks.push_back({world.time(), Owner(side) + b->gameObject()->name + " destroyed by " + Destroyer(world, *b, m_catapultAim.get()), side});
            ++m_figures.buildingsLost[side];
        }
        // Stored after a fall as well, so the stages of a rebuilt building count again from 1.
        seen.stagesDone = done;
    }
}

void MatchWatch::WatchCatapult(World& world) {
    auto* c = world.FindObjectOfType<Catapult>();
    if (!c) return;
    // A hidden catapult counts as none. Going from -99 to 1 at 40 seconds is a purchase, at 0.5
    // seconds it is not, and going from 0 to 1 is one at any time.
    int side = c->gameObject()->activeInHierarchy() ? c->teamId : -99;
    m_catapultAim = side != -99 && c->active ? c->target() : nullptr;
    // Bought: it changes hands, or appears after the first second (a level may start with one).
    bool bought = side != -99 && ((m_catapultSide != -99 && side != m_catapultSide) || (m_catapultSide == -99 && world.time() > 1));
    if (bought) {
        m_timeline.marks.push_back({world.time(), std::string("catapult bought by the ") + (SideOf(side) == 0 ? "player" : "opponent"), SideOf(side)});
        m_figures.catapultBought[SideOf(side)] = true;
    }
    m_catapultSide = side;
}

void MatchWatch::WatchDeaths(World& world) {
    if (!m_leader) m_leader = world.FindObjectOfType<EnemyController>();
    EnemyController* leader = m_leader.get();
    bool leaderDead = leader && leader->dead;
    // Counts the change from alive to dead, so lying dead for many frames is one death, and dying
    // again after a revival is a second.
    if (leaderDead && !m_leaderDead) ++m_figures.leaderDeaths;
    m_leaderDead = leaderDead;
    auto* player = PlayerMovement::Instance.get();
    bool playerDead = player && player->dead;
    if (playerDead && !m_playerDead) ++m_figures.playerDeaths;
    m_playerDead = playerDead;
}

// The next sample is due half a second after the one actually taken, not on a fixed grid: after a
// sample at 0, steps of 0.2 give the next ones at 0.6 and 1.2. Without a GameProgress both bars
// are recorded as 0.
void MatchWatch::Sample(World& world) {
    if (world.time() < m_nextSample) return;
    GameProgress* gp = GameProgress::Instance.get();
    m_timeline.samples.push_back({world.time(), gp ? BarOf(gp->playerSlider) : 0.0f, gp ? BarOf(gp->enemySlider) : 0.0f, AiTaskName()});
    m_nextSample = world.time() + 0.5;
}
