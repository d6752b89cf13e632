/*
 * Turns building stages, resource state and object names into decisions about which shapes to draw
 * and which rings to lay. Update remembers the buildings it has seen with a finished stage, and
 * Ruined sets that memory against their present stages. Shows relies on Ruined to choose between a
 * ruin and a foundation, while Outlines reads the world alone.
 */
#include "app/viewer/WorldLook.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/Shape.h"
#include "game/construction/Building.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/economy/Resource.h"

namespace {

bool AnyStageBuilt(const Building& b) {
    return std::any_of(b.upgrades.begin(), b.upgrades.end(), [](const PurchaseAble& s) { return s.done; });
}

// The search starts at t itself, so a component on the same object wins over one higher up; a null
// t gives null.
template <class T>
T* Above(const Transform* t) {
    for (; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

// Index 0 is for teamId 0 and index 1 for every other team.
const Color kSideColour[2] = {{0.35f, 0.6f, 1.0f, 1}, {1.0f, 0.42f, 0.38f, 1}};
const Color kNeutralOutline{0.97f, 0.93f, 0.8f, 1};

// A ring just inside the rim of a disc shape, lying on it.
Renderer::Item Ring(const Shape& disc, const Color& colour) {
    const Transform* t = disc.transform();
    Vector3 scale = Vector3::Scale(t->lossyScale(), disc.size);
    Vector3 pos = t->position() + t->rotation() * Vector3::Scale(t->lossyScale(), disc.center);
    // A disc 4 across gets a ring 3.92 across, and Y is fixed at 1 so the disc's thickness has no
    // effect on it.
    return {MeshKind::Ring, Mat4::TRS(pos, t->rotation(), {scale.x * 0.98f, 1, scale.z * 0.98f}), colour};
}

}  // namespace

void WorldLook::Update(World& world) {
    // Empty refs go first, so the searches here and in Ruined meet only entries that test true.
    std::erase_if(m_stood, [](const Ref<Building>& b) { return !b; });
    // The find keeps each building listed once. An entry stays when the stages are lost, which is
    // what Ruined depends on.
    for (Building* b : world.FindObjectsOfType<Building>())
        if (AnyStageBuilt(*b) && std::find(m_stood.begin(), m_stood.end(), b) == m_stood.end()) m_stood.emplace_back(b);
}

// Rebuilding a stage ends the ruin without touching m_stood. A stage gained and lost between two
// Updates leaves no trace.
bool WorldLook::Ruined(const Building& b) const {
    return !AnyStageBuilt(b) && std::find(m_stood.begin(), m_stood.end(), &b) != m_stood.end();
}

// Walks from the shape up to the root, and any ancestor with a role name can hide it. A role name
// with no matching component above it hides nothing.
bool WorldLook::Shows(const Shape& shape) const {
    for (const Transform* t = shape.transform(); t; t = t->parent()) {
        const std::string& name = t->gameObject()->name;
        if (name == "Yield" || name == "Spent") {
            const Resource* node = Above<Resource>(t);
            // With active true, "Yield" passes and "Spent" is hidden; with active false it is the
            // other way round.
            if (node && node->active != (name == "Yield")) return false;
        } else if (name == "Ruin" || name == "Foundation") {
            const Building* b = Above<Building>(t);
            if (!b) continue;
            bool ruined = Ruined(*b);
            // A site never built shows only "Foundation", a ruined one only "Ruin", and one with a
            // stage standing shows neither.
            if (name == "Ruin" ? !ruined : (ruined || AnyStageBuilt(*b))) return false;
        }
    }
    return true;
}

std::vector<Renderer::Item> WorldLook::Outlines(World& world) const {
    std::vector<Renderer::Item> rings;
    auto buildings = world.FindObjectsOfType<Building>();
    for (Building* b : buildings) {
        const Color& colour = kSideColour[b->teamId == 0 ? 0 : 1];
        // Only direct children count, so a "Site" nested deeper gets no ring.
        for (int i = 0; i < b->transform()->childCount(); ++i) {
            GameObject* child = b->transform()->GetChild(i)->gameObject();
            auto* site = child->GetComponent<Shape>();
            if (site && child->name == "Site" && site->isActiveAndEnabled()) rings.push_back(Ring(*site, colour));
        }
    }
    for (PurchasingTrigger* z : world.FindObjectsOfType<PurchasingTrigger>()) {
        auto* disc = z->gameObject()->GetComponent<Shape>();
        if (!disc || !disc->isActiveAndEnabled() || disc->mesh != PrimitiveMesh::Disc) continue;
        // A zone belongs to the side whose buildings stand nearest; one out in the field to nobody.
        Vector3 at = z->transform()->position();
        const Color* colour = &kNeutralOutline;
        // Squared ground distance, height ignored. A building 5 away on X and 12 on Z gives 169,
        // under 196, so it claims the zone; at exactly 14 the zone stays neutral.
        float best = 14.0f * 14.0f;
        for (Building* b : buildings) {
            Vector3 d = b->transform()->position() - at;
            float dd = d.x * d.x + d.z * d.z;
            if (dd < best) {
                best = dd;
                colour = &kSideColour[b->teamId == 0 ? 0 : 1];
            }
        }
        rings.push_back(Ring(*disc, *colour));
    }
    return rings;
}
