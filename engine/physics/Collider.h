#pragma once
#include <cstdint>
#include <cstring>

#include "engine/core/Vector3.h"
#include "engine/physics/Shapes.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

class PhysicsWorld;
struct WorldPose;

// Base of every collider. The world shape follows the object's transform (position, rotation
// and scale) and its own shaping fields; the physics world keeps the last one it worked out and
// works it out again only when the transform's pose version or one of those fields changed. A trigger reports the colliders that
// enter, stay in and leave it; a solid collider blocks character movers. Switching the component
// off (SetEnabled(false)) or deactivating its object ends its contacts without a leave report.
//
// The shaping fields are written through their setters (or, by level data, through the registry,
// which calls FieldsWritten): either way the physics world hears of the change, and so of a move
// of the transform or of any parent, and of switching on and off. A collider it has not heard of
// since the last step is known to be as it was, and is not looked at again.
class Collider : public Component {
public:
    bool isTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger) { Reshape(m_isTrigger, trigger); }
    const Vector3& center() const { return m_center; }  // in the object's local space
    void SetCenter(const Vector3& c) { Reshape(m_center, c); }

    WorldShape ComputeWorldShape() const;
    Aabb bounds() const { return ComputeWorldShape().Bounds(); }
    // The world shape for the object standing at `pose` (its transform's).
    virtual WorldShape ShapeAt(const WorldPose& pose) const = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Moves come many times a frame; after the first the collider is already queued.
    void OnPoseChanged() override {
        if (!m_queued) ShapeChanged();
    }
    void FieldsWritten() override { ShapeChanged(); }
    // Who hears the object's contacts may have changed: the physics world looks again.
    void ComponentsChanged() override {
        m_unheardKnown = false;
        ShapeChanged();
    }

    static void Describe(TypeBuilder<Collider>& t);

protected:
    Collider() { ShapeFields(); }
    // Tells the physics world that the shape or the trigger flag may have changed.
    void ShapeChanged();
    template <class T>
    void Reshape(T& field, const T& value) {
        field = value;
        ShapeChanged();
    }
    // Each kind names, once in its constructor, the 32-bit fields its shape is made from besides
    // `center` (at most kShapeWords of them; the places left over read `center` again).
    template <class... F>
    void ShapeFields(const F*... fields) {
        static_assert(sizeof...(F) <= kShapeWords && ((sizeof(F) == sizeof(uint32_t)) && ...));
        for (auto& o : m_shapeOffsets) o = OffsetOf(&m_center.x);
        size_t k = 0;
        ((m_shapeOffsets[k++] = OffsetOf(fields)), ...);
    }

private:
    friend class PhysicsWorld;
    static constexpr size_t kShapeWords = 3;
    static constexpr size_t kSeenWords = 3 + kShapeWords;
    uint16_t OffsetOf(const void* field) const {
        return static_cast<uint16_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(this));
    }
    void TakeShapeFields(uint32_t out[kSeenWords]) const {
        const char* self = reinterpret_cast<const char*>(this);
        std::memcpy(out, &m_center, sizeof m_center);
        for (size_t k = 0; k < kShapeWords; ++k) std::memcpy(out + 3 + k, self + m_shapeOffsets[k], sizeof(uint32_t));
    }
    // Whether the shape is the one worked out when the pose version was `pose` and the fields
    // were as they are now, bit for bit.
    bool SameAsSeen(uint32_t pose) const {
        if (!m_seenValid || pose != m_seenPose) return false;
        uint32_t now[kSeenWords];
        TakeShapeFields(now);
        uint32_t diff = 0;
        for (size_t k = 0; k < kSeenWords; ++k) diff |= now[k] ^ m_seen[k];
        return diff == 0;
    }
    void Seen(uint32_t pose) {
        TakeShapeFields(m_seen);
        m_seenPose = pose;
        m_seenValid = true;
    }

    bool m_isTrigger = false;
    Vector3 m_center;
    PhysicsWorld* m_physics = nullptr;
    uint32_t m_slot = 0;    // its place in the physics world's lists
    bool m_queued = false;  // in the physics world's list of changed colliders
    uint32_t m_serial = 0;  // registration order, the order contacts are reported in
    uint32_t m_epoch = 0;   // bumped each time the collider stops being live
    uint16_t m_shapeOffsets[kShapeWords] = {};
    bool m_seenValid = false;
    // GameObject::TriggersAmongThemselvesUnheard as last asked (it changes only with the
    // object's components, which tell the collider).
    bool m_unheardKnown = false;
    bool m_unheard = false;
    uint32_t m_seenPose = 0;
    uint32_t m_seen[kSeenWords] = {};
};
