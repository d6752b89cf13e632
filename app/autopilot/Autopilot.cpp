#include "app/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Mathf.h"
#include "engine/input/Joystick.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/characters/EnemyController.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/Building.h"
#include "game/construction/PurchaseAble.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/economy/BackPack.h"
#include "game/economy/Collector.h"
#include "game/economy/Resource.h"
#include "game/match/ScoreManager.h"

namespace {

float Flat(const Vector3& a, const Vector3& b) {
    Vector3 d = a - b;
    d.y = 0;
    return d.magnitude();
}

BackPack* PlayerBackpack(PlayerMovement* p) {
    if (auto* c = p->GetComponent<Collector>())
        if (c->backpack) return c->backpack.get();
    if (auto* b = p->GetComponent<BackPack>()) return b;
    return p->GetComponentInChildren<BackPack>();
}

float PathLength(const Vector3& from, const std::vector<Vector3>& corners) {
    float length = 0;
    Vector3 at = from;
    for (const Vector3& c : corners) {
        length += Flat(c, at);
        at = c;
    }
    return length;
}

// The node of that kind nearest on foot: walls and fords make the nearest as the crow flies a
// long way round. The few nearest by straight line are measured along the mesh.
Resource* NearestNode(World& world, ResourceType type, const Vector3& from) {
    std::vector<std::pair<float, Resource*>> nodes;
    for (Resource* r : world.FindObjectsOfType<Resource>())
        if (r->active && r->resourceType == type) nodes.emplace_back(Flat(r->transform()->position(), from), r);
    if (nodes.empty()) return nullptr;
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto* nav = world.GetSystem<NavigationWorld>();
    if (!nav) return nodes.front().second;
    Resource* best = nodes.front().second;
    float bestLength = std::numeric_limits<float>::max();
    std::vector<Vector3> corners;
    const size_t measured = std::min<size_t>(nodes.size(), 4);
    for (size_t k = 0; k < measured; ++k) {
        if (nodes[k].first >= bestLength) break;  // straight line is never longer than the walk
        corners.clear();
        float length = nav->FindPath(from, nodes[k].second->transform()->position(), corners)
                           ? PathLength(from, corners)
                           : nodes[k].first * 3.0f;  // no path: count it as a long way round
        if (length < bestLength) {
            bestLength = length;
            best = nodes[k].second;
        }
    }
    return best;
}

}  // namespace

void Autopilot::Tick(World& world) {
    PlayerMovement* player = PlayerMovement::Instance.get();
    Joystick* stick = world.FindObjectOfType<Joystick>();
    if (!stick) return;
    if (!player || player->dead) {
        m_h = m_v = 0;
        stick->SetInput(0, 0);
        m_activity = player ? "waiting to respawn" : "no player";
        return;
    }
    ScoreManager* score = ScoreManager::Instance.get();
    if (score && (score->won || score->lost)) {
        m_h = m_v = 0;
        stick->SetInput(0, 0);
        m_activity = score->won ? "won" : "lost";
        return;
    }
    if (world.time() >= m_nextDecision) {
        Choose(world);
        m_nextDecision = world.time() + 0.25;
    }
    Steer(world, player->transform()->position(), player->_rotationOffset.y);
    stick->SetInput(m_h, m_v);
}

void Autopilot::Choose(World& world) {
    PlayerMovement* player = PlayerMovement::Instance.get();
    Vector3 me = player->transform()->position();
    BackPack* bp = PlayerBackpack(player);
    const Vector3 prevTarget = m_target;
    // Heads for `where`; a target that moved by more than a metre gets a fresh path at once.
    auto go = [&](GameObject* focus, const Vector3& where, float arrive, const std::string& what) {
        m_target = where;
        if ((m_target - prevTarget).sqrMagnitude() > 1.0f) m_nextPath = 0;
        m_arrive = arrive;
        m_hasTarget = true;
        m_activity = what;
        if (m_focus.get() != focus) {
            m_focus = focus;
            m_focusSince = world.time();
        }
    };

    // Fight back: the leader close by, alive.
    if (auto* leader = world.FindObjectOfType<EnemyController>()) {
        if (!leader->dead && Flat(leader->transform()->position(), me) < 5.0f) {
            go(leader->gameObject(), leader->transform()->position(), 1.0f, "fight the leader");
            return;
        }
        // Defend the base: the leader hitting one of our standing buildings (damaged, the leader
        // beside it) knocks it down in a few seconds, and rebuilding costs far more than the walk
        // back. A leader merely passing by is left alone.
        if (!leader->dead) {
            const Vector3 at = leader->transform()->position();
            for (Building* b : world.FindObjectsOfType<Building>()) {
                if (b->teamId != 0 || !b->IsStanding() || b->health >= 100) continue;
                if (Flat(b->transform()->position(), at) > 4.0f) continue;
                go(leader->gameObject(), at, 1.0f, "defend " + b->gameObject()->name);
                return;
            }
        }
    }
    if (!bp) {
        m_hasTarget = false;
        m_activity = "no backpack";
        return;
    }

    // Spend gold where it buys something now: troops or the catapult.
    for (PurchasingTrigger* z : world.FindObjectsOfType<PurchasingTrigger>()) {
        if (!z->isActiveAndEnabled() || z->upgrade) continue;
        int price = z->requiredGold();
        int paid = z->paidGold(0);
        if (price <= 0 || paid >= price) continue;
        if (bp->golds >= price - paid || (paid > 0 && bp->golds > 0)) {
            go(z->gameObject(), z->transform()->position(), 0.4f, "buy at " + z->gameObject()->name);
            return;
        }
    }

    // The next stage of the base: build with what is carried, else gather what it lacks.
    Building* next = nullptr;
    int needStone = 0, needWood = 0;
    for (Building* b : world.FindObjectsOfType<Building>()) {
        if (b->teamId != 0) continue;
        const PurchaseAble* stage = b->CurrentUpgrade();
        if (!stage || stage->done) continue;
        next = b;
        needStone = std::max(0, stage->requiredStone - stage->recievedStones);
        needWood = std::max(0, stage->requiredWood - stage->recievedWoods);
        break;
    }
    if (next && (needStone > 0 || needWood > 0)) {
        bool canPayStone = needStone > 0 && bp->stones > 0;
        bool canPayWood = needWood > 0 && bp->woods > 0;
        bool carryingEnough = (needStone == 0 || bp->stones >= std::min(needStone, 6)) &&
                              (needWood == 0 || bp->woods >= std::min(needWood, 6));
        bool atSite = m_focus.get() == next->gameObject();
        if ((canPayStone || canPayWood) && (carryingEnough || atSite)) {
            go(next->gameObject(), next->transform()->position(), 0.4f, "build " + next->gameObject()->name);
            return;
        }
        ResourceType want = (needStone > bp->stones) ? ResourceType::Stone : ResourceType::Wood;
        if (want == ResourceType::Wood && needWood <= bp->woods) want = ResourceType::Stone;
        if (Resource* node = NearestNode(world, want, me)) {
            go(node->gameObject(), node->transform()->position(), 1.6f, std::string("gather ") + (want == ResourceType::Stone ? "Stone" : "Wood"));
            return;
        }
    }
    // Nothing to build: gather gold for the zones.
    if (Resource* node = NearestNode(world, ResourceType::Gold, me)) {
        go(node->gameObject(), node->transform()->position(), 1.6f, "gather Gold");
        return;
    }
    m_hasTarget = false;
    m_activity = "idle";
}

void Autopilot::Steer(World& world, const Vector3& me, float yawOffset) {
    m_h = m_v = 0;
    if (!m_hasTarget) return;
    if (Flat(m_target, me) <= m_arrive) {
        // Arrived: face the target with a tap once, then stand still.
        return;
    }
    auto* nav = world.GetSystem<NavigationWorld>();
    if (world.time() >= m_nextPath) {
        m_path.clear();
        m_corner = 0;
        if (nav) nav->FindPath(me, m_target, m_path);
        m_nextPath = world.time() + 1.0;
    }
    Vector3 aim = m_target;
    while (m_corner < m_path.size() && Flat(m_path[m_corner], me) < 0.35f) ++m_corner;
    if (m_corner < m_path.size()) aim = m_path[m_corner];
    Vector3 d = aim - me;
    d.y = 0;
    if (d.sqrMagnitude() < 1e-6f) return;
    const Vector3 along = d;
    if (world.time() < m_escapeUntil) d = m_escapeDir;
    // The heading the player code makes of the stick is yaw = offset + atan2(v, h) * (-180 / pi).
    float yaw = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
    float theta = (yawOffset - yaw) * Mathf::Deg2Rad;
    m_h = std::cos(theta);
    m_v = std::sin(theta);
    // Unstick: when it has not moved for a while, step aside, then replan.
    if (world.time() - m_lastMoveCheck > 1.0) {
        if (Flat(m_lastPos, me) < 0.2f) {
            StartEscape(world, me, along);
            m_nextPath = 0;
            if (++m_stuckCount > 3) {
                m_nextDecision = 0;
                m_stuckCount = 0;
            }
        } else {
            m_stuckCount = 0;
            if (world.time() >= m_escapeUntil) m_escapes = 0;
        }
        m_lastPos = me;
        m_lastMoveCheck = world.time();
    }
}

void Autopilot::StartEscape(World& world, const Vector3& me, const Vector3& heading) {
    // Something solid stands in the way (a wall end, a boulder, the leader, a corner the path
    // cuts): step aside as a person would, to whichever side is open, trying the other side next
    // time and backing away after a few tries.
    Vector3 fwd = heading;
    fwd.y = 0;
    if (fwd.sqrMagnitude() < 1e-6f) fwd = Vector3(0, 0, 1);
    fwd = fwd.normalized();
    const Vector3 left(-fwd.z, 0, fwd.x);
    const float first = (m_escapes % 2 == 0) ? 1.0f : -1.0f;
    std::vector<Vector3> tries = {left * first, left * -first, (left * first - fwd).normalized(),
                                  (left * -first - fwd).normalized(), fwd * -1.0f};
    if (m_escapes >= 4) std::rotate(tries.begin(), tries.begin() + 2, tries.end());
    auto* physics = world.GetSystem<PhysicsWorld>();
    PlayerMovement* player = PlayerMovement::Instance.get();
    auto open = [&](const Vector3& dir) {
        if (!physics) return true;
        for (Collider* c : physics->OverlapSphere(me + dir * 0.9f + Vector3(0, 0.9f, 0), 0.4f, false))
            if (!player || c->gameObject() != player->gameObject()) return false;
        return true;
    };
    m_escapeDir = tries.front();
    for (const Vector3& dir : tries)
        if (open(dir)) {
            m_escapeDir = dir;
            break;
        }
    m_escapeUntil = world.time() + 0.5 + 0.15 * std::min(m_escapes, 4);
    ++m_escapes;
}
