/*
 * Stores each transform's pose relative to its parent and works out world values by going up the
 * parents. The pose setters end in PoseChanged, which raises the own count; the sum of counts up
 * the parents, poseVersion, tells the kept world position, world rotation and last LookAt whether
 * they still hold. Watchers are reached through m_watchersBelow, so adding, removing, linking and
 * unlinking must carry the difference to every ancestor. SetParent goes through Unlink and then
 * Link, and both rewrite the own count to keep the version moving.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/scene/Component.h"
#include "engine/scene/World.h"

void Transform::CountWatchers(int delta) {
    for (Transform* t = this; t; t = t->m_parent) t->m_watchersBelow += static_cast<uint32_t>(delta);
}

void Transform::AddPoseWatcher(Component* c) {
    m_poseWatchers.push_back(c);
    CountWatchers(1);
}

// A component added twice is listed and counted twice; all its entries go at once, and the count
// falls by as many as were found.
void Transform::RemovePoseWatcher(Component* c) {
    const auto gone = std::remove(m_poseWatchers.begin(), m_poseWatchers.end(), c);
    const auto n = static_cast<int>(m_poseWatchers.end() - gone);
    m_poseWatchers.erase(gone, m_poseWatchers.end());
    if (n) CountWatchers(-n);
}

void Transform::TellPoseWatchers() {
    // By index: a watcher may add or remove watchers.
    for (size_t i = 0; i < m_poseWatchers.size(); ++i) m_poseWatchers[i]->OnPoseChanged();
    for (Transform* c : m_children)
        if (c->m_watchersBelow) c->TellPoseWatchers();
}

// The last line folds the lost parents into the own count: with own 2 and parents summing to 5,
// seen is 7 and the own count becomes 8.
void Transform::Unlink() {
    if (!m_parent) return;
    const uint32_t seen = poseVersion();
    if (m_watchersBelow) m_parent->CountWatchers(-static_cast<int>(m_watchersBelow));
    auto& sib = m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    m_parent = nullptr;
    m_ownPose = seen + 1;
}

// Expects Unlink to have run, since the old parent's child list is not touched here. From version
// 8 to a parent at 3, the own count becomes 8 + 1 - 3 = 6, and the new sum is 9.
void Transform::Link(Transform* parent) {
    const uint32_t seen = poseVersion();
    m_parent = parent;
    if (!parent) return;
    parent->m_children.push_back(this);
    if (m_watchersBelow) parent->CountWatchers(static_cast<int>(m_watchersBelow));
    // The sum over the new parents, less theirs, is one more than before (wrapping is fine:
    // only equality is ever asked).
    m_ownPose = seen + 1 - parent->poseVersion();
}

// Needs a parent. Without the flag, a version of 0 would match the initial m_positionFor.
Vector3 Transform::ParentedPosition() const {
    const uint32_t v = poseVersion();
    if (!m_positionKept || m_positionFor != v) {
        m_position = m_parent->TransformPoint(m_localPosition);
        m_positionFor = v;
        m_positionKept = true;
    }
    return m_position;
}

Quaternion Transform::ParentedRotation() const {
    const uint32_t v = poseVersion();
    if (!m_rotationKept || m_rotationFor != v) {
        m_rotation = (m_parent->rotation() * m_localRotation).normalized();
        m_rotationFor = v;
        m_rotationKept = true;
    }
    return m_rotation;
}

Vector3 Transform::lossyScale() const {
    if (!m_parent) return m_localScale;
    return Vector3::Scale(m_parent->lossyScale(), m_localScale);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = m_localRotation * Vector3::Scale(m_localScale, local) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(p) : p;
}

// Undoes TransformPoint from the outermost parent inward: subtract position, unrotate, divide by
// scale. An axis with zero scale has no inverse and gives 0.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    p = m_localRotation.inverse() * (p - m_localPosition);
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(p.x, m_localScale.x), safeDiv(p.y, m_localScale.y), safeDiv(p.z, m_localScale.z)};
}

void Transform::SetPosition(const Vector3& p) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    PoseChanged();
}

void Transform::SetRotation(const Quaternion& q) {
    Quaternion r = q.sanitized().normalized();
    m_localRotation = m_parent ? (m_parent->rotation().inverse() * r).normalized() : r;
    PoseChanged();
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    // Bars and labels face the camera every frame, mostly from where they stood the frame
    // before at a camera that did not move: the same point and up from an unchanged pose give
    // the same rotation again, which it already has.
    const float ask[6] = {worldPoint.x, worldPoint.y, worldPoint.z, worldUp.x, worldUp.y, worldUp.z};
    if (m_lookedAt && m_lookVersion == poseVersion() && std::memcmp(ask, m_lookAsk, sizeof ask) == 0) return;
    Vector3 dir = worldPoint - position();
    if (dir.sqrMagnitude() >= 1e-12f) SetRotation(Quaternion::LookRotation(dir, worldUp));
    std::memcpy(m_lookAsk, ask, sizeof ask);
    // Read after SetRotation, which raises the version itself; a number taken before it would not
    // match on the next call.
    m_lookVersion = poseVersion();
    m_lookedAt = true;
}

void Transform::Rotate(const Vector3& eulerDeg) {
    SetRotation(Quaternion::Euler(eulerDeg) * rotation());
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Unlink();
    Link(parent);
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        // Written directly, so the PoseChanged below announces it. A world scale of 6 under a
        // parent scale of 2 gives 3.
        m_localScale = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    PoseChanged();
    if (m_owner) m_owner->world().RefreshActivation(m_owner);  // activity may have changed
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

// A transform counts as its own child here, which is also how SetParent refuses itself as parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == other) return true;
    return false;
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : m_children)
        if (c->gameObject()->name == childName) return c;
    return nullptr;
}
