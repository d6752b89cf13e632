/*
 * Works out, from the state of buildings, resource nodes and tool stations, which shapes show,
 * their tint and bounce, and the extra pieces to draw around them. Update compares stage counts
 * with those of the last frame and turns differences into timed events. The const queries then
 * read what Update stored, so it has to run first in a frame, as WorldView::Draw does. Bounce and
 * Effects compute motion from an event's age alone, so no piece keeps a position or speed between
 * frames.
 */
#include "app/viewer/WorldLook.h"

#include "app/viewer/ModelRoles.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/Shape.h"
#include "game/construction/Building.h"
#include "game/construction/PurchasingTrigger.h"
#include "game/economy/Resource.h"
#include "game/economy/ToolTrigger.h"

namespace {

bool AnyStageBuilt(const Building& b) {
    return std::any_of(b.upgrades.begin(), b.upgrades.end(), [](const PurchaseAble& s) { return s.done; });
}

// The search starts at t itself, so a component on the shape's own object counts, and the nearest
// one wins. A null t, or a chain without a T, gives null.
template <class T>
T* Above(const Transform* t) {
    for (; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

// Indexed by side: callers pick entry 0 for teamId 0 and entry 1 for any other team.
const Color kSideColour[2] = {{0.35f, 0.6f, 1.0f, 1}, {1.0f, 0.42f, 0.38f, 1}};
const Color kNeutralOutline{0.97f, 0.93f, 0.8f, 1};

// A ring just inside the rim of a disc shape, lying on it.
Renderer::Item Ring(const Shape& disc, const Color& colour) {
    // The disc's centre offset is scaled and rotated with its transform, the same placement
    // WorldView::Draw gives the disc, so the ring stays on a disc that is moved, turned or
    // stretched.
    const Transform* t = disc.transform();
    Vector3 scale = Vector3::Scale(t->lossyScale(), disc.size);
    Vector3 pos = t->position() + t->rotation() * Vector3::Scale(t->lossyScale(), disc.center);
    return {MeshKind::Ring, Mat4::TRS(pos, t->rotation(), {scale.x * 0.98f, 1, scale.z * 0.98f}), colour};
}

}  // namespace

namespace {

// Update keeps an event for kSmokeSeconds, so that must stay the longest of these; a longer effect
// would be cut off when its event is erased.
constexpr double kBounceSeconds = 0.6, kDustSeconds = 1.0, kDebrisSeconds = 1.6, kSmokeSeconds = 4.0;

const Color kScaffoldWood{0.62f, 0.45f, 0.26f, 1};
const Color kPlank{0.74f, 0.56f, 0.34f, 1};

int StagesDone(const Building& b) {
    return static_cast<int>(std::count_if(b.upgrades.begin(), b.upgrades.end(), [](const PurchaseAble& s) { return s.done; }));
}

// The child of a building named for its stage (StageName) and its main shape.
const Shape* StageShape(const Building& b, int index) {
    // Looks at direct children and stops at the first one with the name. The result is null if no
    // child matches or the match has no Shape, and Effects then skips the site.
    std::string name = StageName(index);
    for (int i = 0; i < b.transform()->childCount(); ++i) {
        GameObject* child = b.transform()->GetChild(i)->gameObject();
        if (child->name == name) return child->GetComponent<Shape>();
    }
    return nullptr;
}

// A number from 0 to 1 for the i-th piece of an effect: the same every frame.
float Scatter(int i, int salt) {
    // Unsigned arithmetic wraps in the multiplication, which mixes the bits; the result runs from
    // 0 to 0.9999. A different salt gives the same piece an unrelated number, so angle, speed and
    // size don't move together.
    unsigned h = static_cast<unsigned>(i * 7919 + salt * 104729) * 2654435761u;
    return static_cast<float>((h >> 8) % 10000) / 10000.0f;
}

}  // namespace

void WorldLook::Update(World& world, double clock) {
    m_clock = clock;
    std::erase_if(m_stood, [](const Ref<Building>& b) { return !b; });
    std::erase_if(m_done, [](const Count& c) { return !c.building; });
    // A clock earlier than the event means time has gone back. Dropping such events keeps ages
    // from being negative, and keeps the list sorted oldest first, which Bounce relies on.
    std::erase_if(m_events, [&](const Event& e) { return !e.building || clock - e.at > kSmokeSeconds || clock < e.at; });
    for (Building* b : world.FindObjectsOfType<Building>()) {
        // An entry stays for as long as the building exists, even after its stages are lost. That
        // memory is what lets Ruined tell a destroyed building from a site not yet built on.
        if (AnyStageBuilt(*b) && std::find(m_stood.begin(), m_stood.end(), b) == m_stood.end()) m_stood.emplace_back(b);
        int done = StagesDone(*b);
        auto it = std::find_if(m_done.begin(), m_done.end(), [b](const Count& c) { return c.building.get() == b; });
        if (it == m_done.end()) {
            // The first sight of a building just records its count, so one that starts with stages
            // done doesn't bounce or puff dust.
            m_done.push_back({Ref<Building>(b), done});
            continue;
        }
        // Going from 1 stage to 2 is a completion and from 2 to 0 a fall. From 2 to 1 makes no
        // event; the stored count just drops, so regaining the stage counts as a completion again.
        if (done > it->done) m_events.push_back({Ref<Building>(b), clock, false});
        else if (done == 0 && it->done > 0) m_events.push_back({Ref<Building>(b), clock, true});
        it->done = done;
    }
}

namespace {

// The model a shape belongs to: the nearest object above it named as one in kModelNames.
ModelKind ModelOf(const Transform* t) {
    for (; t; t = t->parent())
        if (ModelKind kind = RoleNamed(kModelNames, t->gameObject()->name, ModelKind::None); kind != ModelKind::None) return kind;
    return ModelKind::None;
}

// All three channels must be below the limit: a deep blue such as (0.1, 0.1, 0.4) is not dark and
// keeps its colour.
bool IsDark(const Color& c) { return c.r < 0.25f && c.g < 0.25f && c.b < 0.25f; }

const Color kStone{0.6f, 0.58f, 0.54f, 1};
const Color kBoard{0.7f, 0.52f, 0.32f, 1};
const Color kPad{0.66f, 0.52f, 0.34f, 1};
const Color kSteel{0.78f, 0.8f, 0.84f, 1};
const Color kHandle{0.52f, 0.34f, 0.18f, 1};

}  // namespace

Color WorldLook::Colour(const Shape& shape, const Vector3& eye, const Vector3& player) const {
    Color c = shape.color();
    ModelKind model = ModelOf(shape.transform());
    if (model == ModelKind::None) return c;
    if (model == ModelKind::Wall && IsDark(c)) return kStone;
    if (model == ModelKind::ToolStation && IsDark(c)) return kPad;
    if (model == ModelKind::HintSign && shape.mesh == PrimitiveMesh::Box) {
        Color board = kBoard;
        // The player close behind the board, seen from the eye: the board turns glassy.
        Vector3 at = shape.transform()->position();
        Vector3 toPlayer = player - eye, toBoard = at - eye;
        // How far along the line from eye to player the board's nearest point lies: 0 at the eye,
        // 1 at the player. The floor on the divisor covers an eye and player at the same spot,
        // which is what WorldView::Draw passes when there is no player; the result is then 0 and
        // the board stays opaque.
        float along = Vector3::Dot(toBoard, toPlayer) / std::max(1e-3f, Vector3::Dot(toPlayer, toPlayer));
        Vector3 nearest = eye + toPlayer * along;
        // The board must lie in the player's half of the line and within 2.2 units of it. A board
        // beyond the player hides nothing and stays solid.
        if (along > 0.5f && along < 1.0f && Vector3::Distance(nearest, at) < 2.2f) board.a = 0.45f;
        return board;
    }
    return c;
}

bool WorldLook::Encloses(const Shape& shape, const Vector3& player) const {
    const Building* b = Above<Building>(shape.transform());
    if (!b || !AnyStageBuilt(*b)) return false;
    // Distance is measured over the ground, ignoring height. A player 2 units off in x and 1 in z
    // gives 5, under 5.76, and is inside; 2 and 2 give 8 and is not.
    Vector3 d = b->transform()->position() - player;
    return d.x * d.x + d.z * d.z < 2.4f * 2.4f;
}

std::vector<Renderer::Item> WorldLook::Tools(World& world) const {
    std::vector<Renderer::Item> out;
    for (ToolTrigger* station : world.FindObjectsOfType<ToolTrigger>()) {
        if (!station->isActiveAndEnabled()) continue;
        const Transform* t = station->transform();
        Quaternion q = t->rotation();
        // Leaning on the rack's front, slightly tilted.
        Vector3 base = t->position() + q * Vector3(0, 0.75f, -0.62f);
        Quaternion lean = q * Quaternion::Euler(-12, 0, 20);
        // Parts are given in the tool's own upright frame, and lean turns both their offset and
        // their shape, so the tool tilts as one piece about base.
        auto part = [&](MeshKind mesh, const Vector3& local, const Vector3& size, const Color& c) {
            out.push_back({mesh, Mat4::TRS(base + lean * local, lean, size), c});
        };
        // A tool without a case here adds no parts, and its rack is drawn empty.
        switch (station->tool) {
            case ToolTypes::Axe:
                part(MeshKind::Cylinder, {0, 0, 0}, {0.09f, 1.1f, 0.09f}, kHandle);
                part(MeshKind::Box, {0.16f, 0.42f, 0}, {0.32f, 0.26f, 0.06f}, kSteel);
                break;
            case ToolTypes::PickAxe:
                part(MeshKind::Cylinder, {0, 0, 0}, {0.09f, 1.1f, 0.09f}, kHandle);
                part(MeshKind::Box, {0, 0.5f, 0}, {0.7f, 0.1f, 0.1f}, kSteel);
                break;
            case ToolTypes::Sword:
                part(MeshKind::Box, {0, 0.2f, 0}, {0.12f, 0.9f, 0.04f}, kSteel);
                part(MeshKind::Box, {0, -0.27f, 0}, {0.36f, 0.07f, 0.08f}, {0.85f, 0.7f, 0.3f, 1});
                part(MeshKind::Cylinder, {0, -0.43f, 0}, {0.07f, 0.26f, 0.07f}, kHandle);
                break;
        }
    }
    return out;
}

Mat4 WorldLook::Bounce(const Shape& shape) const {
    if (m_events.empty()) return Mat4{};
    const Building* b = Above<Building>(shape.transform());
    if (!b) return Mat4{};
    // Newest first. Since events are stored in time order, the first completion found to be too
    // old means the earlier ones are too, hence the break.
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
        if (it->building.get() != b || it->fell) continue;
        float t = static_cast<float>(m_clock - it->at);
        if (t > kBounceSeconds) break;
        // Squashed on landing, then springing up a little past its size and settling.
        float k = std::exp(-t * 7) * std::sin(t * 22);
        float sy = 1 + 0.16f * k, sxz = 1 - 0.07f * k;
        Vector3 foot = b->transform()->position();
        // Read from the right: the foot moves to the origin, the scale applies, and the foot moves
        // back. Shapes of one building share this matrix, so they stay joined and the base doesn't
        // leave the ground.
        return Mat4::TRS(foot, Quaternion::identity(), {sxz, sy, sxz}) * Mat4::TRS(Vector3(-foot.x, -foot.y, -foot.z), Quaternion::identity(), Vector3::one());
    }
    return Mat4{};
}

std::vector<Renderer::Item> WorldLook::Effects(World& world) const {
    std::vector<Renderer::Item> out;
    auto box = [&](MeshKind mesh, const Vector3& at, const Vector3& size, const Color& c, const Quaternion& q = Quaternion::identity()) {
        out.push_back({mesh, Mat4::TRS(at, q, size), c});
    };
    for (Building* b : world.FindObjectsOfType<Building>()) {
        if (!b->isActiveAndEnabled()) continue;
        const PurchaseAble* stage = b->CurrentUpgrade();
        if (!stage || stage->done) continue;
        int need = stage->requiredStone + stage->requiredWood;
        // Each material is capped at its own need, so a surplus of one can't stand in for the
        // other. With 10 stone and 10 wood required, 15 stone and 5 wood count as 10 + 5 = 15 of
        // 20, and f is 0.75.
        int paid = std::min(stage->recievedStones, stage->requiredStone) + std::min(stage->recievedWoods, stage->requiredWood);
        if (need <= 0 || paid <= 0) continue;
        const Shape* shape = StageShape(*b, b->currentUpgrade);
        if (!shape) continue;
        float f = static_cast<float>(paid) / static_cast<float>(need);
        const Transform* t = shape->transform();
        Vector3 size = Vector3::Scale(t->lossyScale(), shape->size);
        Vector3 centre = t->position() + t->rotation() * Vector3::Scale(t->lossyScale(), shape->center);
        // Takes the height from size.y alone, so the stage shape is expected to stand upright,
        // turned about the vertical axis at most.
        float bottom = centre.y - size.y / 2;
        // The walls so far, a little inside the scaffolding.
        float h = std::max(0.05f, size.y * f);
        box(MeshKind::Box, {centre.x, bottom + h / 2, centre.z}, {size.x * 0.96f, h, size.z * 0.96f}, shape->color(), t->rotation());
        // Poles at the corners, a little taller than the stage.
        float hx = size.x / 2 + 0.18f, hz = size.z / 2 + 0.18f, pole = size.y + 0.5f;
        for (int i = 0; i < 4; ++i) {
            // The two low bits of i choose the signs of x and z, so 0 to 3 visit the four corners.
            Vector3 corner = t->rotation() * Vector3((i & 1) ? hx : -hx, 0, (i & 2) ? hz : -hz);
            box(MeshKind::Cylinder, {centre.x + corner.x, bottom + pole / 2, centre.z + corner.z}, {0.12f, pole, 0.12f}, kScaffoldWood);
        }
        // A plank round the front and back for every level the walls have reached.
        int levels = static_cast<int>(std::floor(f * 4 + 1e-4f));
        for (int l = 1; l <= levels; ++l) {
            float y = bottom + size.y * static_cast<float>(l) / 4;
            for (float side : {-1.0f, 1.0f}) {
                Vector3 off = t->rotation() * Vector3(0, 0, side * hz);
                box(MeshKind::Box, {centre.x + off.x, y, centre.z + off.z}, {size.x + 0.5f, 0.08f, 0.3f}, kPlank, t->rotation());
            }
        }
    }
    for (const Event& e : m_events) {
        const Building* b = e.building.get();
        if (!b) continue;
        float t = static_cast<float>(m_clock - e.at);
        Vector3 foot = b->transform()->position();
        if (!e.fell) {
            if (t > kDustSeconds) continue;
            // A ring of dust puffs rolling out from the foot and thinning away.
            float k = t / static_cast<float>(kDustSeconds);
            for (int i = 0; i < 10; ++i) {
                // Ten steps of 0.628 make a full turn. The scatter of up to 0.4 is less than a
                // step, so puffs look uneven but don't change order.
                float a = static_cast<float>(i) * 0.628f + Scatter(i, 1) * 0.4f;
                float r = 2.0f + 1.6f * k, s = 0.6f + 0.9f * k;
                box(MeshKind::Sphere, {foot.x + std::cos(a) * r, 0.3f + 0.4f * k, foot.z + std::sin(a) * r}, {s, s * 0.7f, s},
                    {0.86f, 0.8f, 0.68f, 0.55f * (1 - k)});
            }
            continue;
        }
        if (t < kDebrisSeconds) {
            // Chunks of the walls and roof thrown up and out, falling under gravity, tumbling.
            for (int i = 0; i < 16; ++i) {
                float a = Scatter(i, 2) * 6.2832f, speed = 3 + 4 * Scatter(i, 3), up = 5 + 5 * Scatter(i, 4);
                // Height under gravity from a start of 1.5. The slowest chunk, with up = 5, comes
                // down after about 1.25 s; the clamp then holds it at 0.1 while it keeps sliding
                // outward until the debris ends.
                float y = 1.5f + up * t - 9.8f * t * t / 2;
                if (y < 0.1f) y = 0.1f;
                float s = 0.25f + 0.35f * Scatter(i, 5);
                Quaternion spin = Quaternion::Euler(t * 400 * Scatter(i, 6), t * 300, t * 200 * Scatter(i, 7));
                Color c = i % 3 == 0 ? Color{0.45f, 0.3f, 0.18f, 1} : Color{0.72f, 0.7f, 0.66f, 1};
                box(MeshKind::Box, {foot.x + std::cos(a) * speed * t, y, foot.z + std::sin(a) * speed * t}, {s, s, s}, c, spin);
            }
        }
        // Smoke rising and spreading over the ruin, thinning as it goes.
        for (int i = 0; i < 8; ++i) {
            // Puffs start up to 0.8 s apart and live 3.2 s, so even the latest has faded out by 4
            // s, when Update erases the event.
            float start = Scatter(i, 8) * 0.8f, life = t - start;
            if (life < 0) continue;
            float k = life / static_cast<float>(kSmokeSeconds - 0.8);
            if (k >= 1) continue;
            float s = 1.0f + 2.2f * k;
            float dx = (Scatter(i, 9) - 0.5f) * 2.5f, dz = (Scatter(i, 10) - 0.5f) * 2.5f;
            box(MeshKind::Sphere, {foot.x + dx * (1 + k), 1 + 5 * k, foot.z + dz * (1 + k)}, {s, s, s}, {0.32f, 0.31f, 0.3f, 0.5f * (1 - k)});
        }
    }
    return out;
}



bool WorldLook::Ruined(const Building& b) const {
    // The stage test comes first because a rebuilt building is still in m_stood.
    return !AnyStageBuilt(b) && std::find(m_stood.begin(), m_stood.end(), &b) != m_stood.end();
}

bool WorldLook::Shows(const Shape& shape) const {
    // The walk goes to the root, so a role on any object above can hide the shape, and nested
    // roles must all agree to show it.
    for (const Transform* t = shape.transform(); t; t = t->parent()) {
        PartRole role = RoleNamed(kPartNames, t->gameObject()->name, PartRole::None);
        if (role == PartRole::Yield || role == PartRole::Spent) {
            const Resource* node = Above<Resource>(t);
            // Yield is hidden when the node is not active, Spent when it is. Without a Resource
            // above, the part stays visible.
            if (node && node->active != (role == PartRole::Yield)) return false;
        } else if (role == PartRole::Ruin || role == PartRole::Foundation) {
            const Building* b = Above<Building>(t);
            if (!b) continue;
            bool ruined = Ruined(*b);
            // Ruin and Foundation can't both show for one building: a ruined one hides its
            // foundation, and one with a stage built hides both.
            if (role == PartRole::Ruin ? !ruined : (ruined || AnyStageBuilt(*b))) return false;
        }
    }
    return true;
}

std::vector<Renderer::Item> WorldLook::Outlines(World& world) const {
    std::vector<Renderer::Item> rings;
    auto buildings = world.FindObjectsOfType<Building>();
    for (Building* b : buildings) {
        const Color& colour = kSideColour[b->teamId == 0 ? 0 : 1];
        for (int i = 0; i < b->transform()->childCount(); ++i) {
            GameObject* child = b->transform()->GetChild(i)->gameObject();
            auto* site = child->GetComponent<Shape>();
            if (site && RoleNamed(kPartNames, child->name, PartRole::None) == PartRole::Site && site->isActiveAndEnabled()) rings.push_back(Ring(*site, colour));
        }
    }
    for (PurchasingTrigger* z : world.FindObjectsOfType<PurchasingTrigger>()) {
        auto* disc = z->gameObject()->GetComponent<Shape>();
        if (!disc || !disc->isActiveAndEnabled() || disc->mesh != PrimitiveMesh::Disc) continue;
        // A zone belongs to the side whose buildings stand nearest; one out in the field to nobody.
        Vector3 at = z->transform()->position();
        const Color* colour = &kNeutralOutline;
        // Starting from 14 squared makes 14 units the reach: buildings farther off can't claim the
        // zone and it keeps the neutral colour. With buildings at 10 and 13 units, 100 beats 169
        // and the nearer one's side wins.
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
