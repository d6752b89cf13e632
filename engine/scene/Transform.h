#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Object.h"

class Component;
class GameObject;

// Position, rotation and scale of a scene object relative to its parent. World values are
// derived by walking up the parents.
class Transform : public Object {
public:
    explicit Transform(GameObject* owner) : m_owner(owner) {}

    GameObject* gameObject() const { return m_owner; }

    Vector3 localPosition() const { return m_localPosition; }
    Quaternion localRotation() const { return m_localRotation; }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalPosition(const Vector3& p) {
        m_localPosition = p;
        PoseChanged();
    }
    void SetLocalRotation(const Quaternion& q) {
        m_localRotation = q.sanitized().normalized();
        PoseChanged();
    }
    void SetLocalScale(const Vector3& s) {
        m_localScale = s;
        PoseChanged();
    }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) {
        m_localRotation = Quaternion::Euler(e);
        PoseChanged();
    }

    // A number that changes whenever the world pose may have: a change of this transform's own
    // values or parent, or of any ancestor's. Whoever keeps something derived from the pose
    // (the physics world, a collider's shape) keeps the number it saw and compares.
    // It is the sum of the own counts up the parents: a change counts once, where it is made,
    // and every transform below sees its sum go up without being visited.
    uint32_t poseVersion() const {
        uint32_t v = m_ownPose;
        for (const Transform* p = m_parent; p; p = p->m_parent) v += p->m_ownPose;
        return v;
    }

    Vector3 position() const { return m_parent ? ParentedPosition() : m_localPosition; }
    Quaternion rotation() const { return m_parent ? ParentedRotation() : m_localRotation; }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    // Turns the forward axis toward a point, keeping the world up as up.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
    // Rotates by Euler angles about the world axes (Z, then X, then Y).
    void Rotate(const Vector3& eulerDeg);
    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }

    Transform* parent() const { return m_parent; }
    // Attaches to a new parent (or detaches with nullptr), keeping the world pose if asked.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int i) const {
        return (i >= 0 && i < childCount()) ? m_children[static_cast<size_t>(i)] : nullptr;
    }
    Transform* root();

    // Components told of every change of the world pose (OnPoseChanged), in the order added.
    void AddPoseWatcher(Component* c);
    void RemovePoseWatcher(Component* c);
    bool IsChildOf(const Transform* other) const;
    Transform* Find(const std::string& childName) const;

private:
    friend class World;
    Vector3 ParentedPosition() const;
    Quaternion ParentedRotation() const;
    // Pose watchers are told in the order of a walk of the subtree (this transform's, then each
    // child's in turn); the walk goes only where the count says there are watchers.
    void TellPoseWatchers();
    void PoseChanged() {
        ++m_ownPose;
        if (m_watchersBelow) TellPoseWatchers();
    }
    void CountWatchers(int delta);
    // Leaves the parent (children list, watcher counts) without a pose change of its own; the
    // own count is set so that the version still goes up and never returns to one seen before.
    void Unlink();
    void Link(Transform* parent);

    GameObject* m_owner;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    std::vector<Component*> m_poseWatchers;
    uint32_t m_ownPose = 0;        // changes made here (see poseVersion)
    uint32_t m_watchersBelow = 0;  // pose watchers of this transform and all below it
    // The world position and rotation of a transform with a parent, as last worked out, and the
    // pose version they were worked out at: the same version means the same inputs.
    mutable bool m_positionKept = false;
    mutable bool m_rotationKept = false;
    mutable uint32_t m_positionFor = 0;
    mutable uint32_t m_rotationFor = 0;
    mutable Vector3 m_position;
    mutable Quaternion m_rotation;
    // The last LookAt: what it was asked and the pose version it left.
    bool m_lookedAt = false;
    uint32_t m_lookVersion = 0;
    float m_lookAsk[6] = {};
};
