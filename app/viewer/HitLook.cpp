/*
 * Turns drops in the characters' health bars into short-lived effects. Update compares each bar
 * with the value it saw last, stamps the time of a hit in m_seen and starts a number; Flash and
 * Jolt then look up a shape's character through HitOf and derive their strength from the time
 * since that stamp. Rings stands apart and reads the world directly.
 */
#include "app/viewer/HitLook.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/Shape.h"
#include "engine/ui/Slider.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/EnemyController.h"
#include "game/characters/NPC.h"
#include "game/characters/PlayerMovement.h"

namespace {

// The number must outlast the flash and the jolt: Flash and Jolt give up early when no number is
// left.
constexpr double kFlashSeconds = 0.16, kJoltSeconds = 0.22, kNumberSeconds = 0.9;

const Color kHitSide[2] = {{0.3f, 0.55f, 1.0f, 1}, {1.0f, 0.35f, 0.3f, 1}};

}  // namespace

void HitLook::Update(World& world, double clock) {
    // A clock that steps back ages nothing.
    float dt = static_cast<float>(std::max(0.0, clock - m_clock));
    m_clock = clock;
    for (auto& n : m_numbers) n.age += dt;
    std::erase_if(m_numbers, [](const Number& n) { return n.age > kNumberSeconds; });
    std::erase_if(m_seen, [](const Seen& s) { return !s.who; });
    for (CharacterHealth* h : world.FindObjectsOfType<CharacterHealth>()) {
        auto it = std::find_if(m_seen.begin(), m_seen.end(), [h](const Seen& s) { return s.who.get() == h; });
        // What its health bar shows: the character's own figure is not for outsiders.
        auto* bar = h->gameObject()->GetComponentInChildren<Slider>(true);
        // Without a bar there is nothing to compare, so such a character shows no hits.
        if (!bar) continue;
        float now = bar->value();
        if (it == m_seen.end()) {
            // The far past as hit time keeps a newcomer from flashing.
            m_seen.push_back({Ref<CharacterHealth>(h), now, -1e9});
            continue;
        }
        // A loss above a half rounds to at least 1, so no "-0" appears. Smaller losses still move
        // the remembered value and never add up.
        if (now < it->health - 0.5f) {
            it->hitAt = clock;
            m_numbers.push_back({h->transform()->position() + Vector3(0, 2.3f, 0), static_cast<int>(std::lround(it->health - now)), 0});
        }
        it->health = now;
    }
}

const HitLook::Seen* HitLook::HitOf(const Shape& shape) const {
    // The nearest ancestor with health decides. The pointer returned leads into m_seen and holds
    // until the next Update.
    for (const Transform* t = shape.transform(); t; t = t->parent())
        if (auto* h = t->gameObject()->GetComponent<CharacterHealth>()) {
            for (auto& s : m_seen)
                if (s.who.get() == h) return m_clock - s.hitAt < kJoltSeconds ? &s : nullptr;
            return nullptr;
        }
    return nullptr;
}

float HitLook::Flash(const Shape& shape) const {
    if (m_numbers.empty()) return 0;
    const Seen* s = HitOf(shape);
    if (!s) return 0;
    float t = static_cast<float>(m_clock - s->hitAt);
    // Starts at 0.7 and fades evenly: 0.35 after 0.08 seconds.
    return t < kFlashSeconds ? 0.7f * (1 - t / static_cast<float>(kFlashSeconds)) : 0;
}

Mat4 HitLook::Jolt(const Shape& shape) const {
    if (m_numbers.empty()) return Mat4{};
    const Seen* s = HitOf(shape);
    if (!s) return Mat4{};
    float t = static_cast<float>(m_clock - s->hitAt);
    // Back along its own facing and up again, in a fifth of a second.
    float k = std::sin(3.14159265f * std::clamp(t / static_cast<float>(kJoltSeconds), 0.0f, 1.0f)) * 0.2f;
    Vector3 back = s->who->transform()->rotation() * Vector3(0, 0, -k);
    return Mat4::TRS(back, Quaternion::identity(), Vector3::one());
}

std::vector<Renderer::Item> HitLook::Rings(World& world) const {
    std::vector<Renderer::Item> out;
    auto ring = [&](const Transform* t, int side, float size) {
        Vector3 p = t->position();
        // Laid just above height zero, whatever the character's own height.
        out.push_back({MeshKind::Ring, Mat4::TRS({p.x, 0.02f, p.z}, Quaternion::identity(), {size, 1, size}), kHitSide[side]});
    };
    if (PlayerMovement::Instance) ring(PlayerMovement::Instance->transform(), 0, 1.5f);
    for (EnemyController* e : world.FindObjectsOfType<EnemyController>()) ring(e->transform(), 1, 1.5f);
    for (NPC* n : world.FindObjectsOfType<NPC>())
        if (n->HasOwner()) ring(n->transform(), n->teamId == 0 ? 0 : 1, 1.0f);
    return out;
}
