#pragma once
#include <cstdint>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class Animator;

// A hint sign in the world (level-data type "_3dPopUp"). It pops up when a player-side
// character enters its sphere volume, faces the camera while shown, and hides when the player
// comes within 15 units or when any character leaves the volume. Its first child is the part
// that turns; that child's first child carries the animator with the states "Show" and "Hide".
class PopUp3d : public Component {
public:
    static constexpr float kHideDistance = 15;

    bool ignoreDistance = false;

    PopUp3d();

    // Hides the sign for good and removes it 3 seconds later.
    void DestroyObject();

    bool shown() const { return m_active; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<PopUp3d>& t);

private:
    void Play(int32_t hash);

    Ref<Animator> m_animator;
    int32_t m_showHash;
    int32_t m_hideHash;
    Ref<Transform> m_lookTarget;
    bool m_active = false;
    Ref<Transform> m_childPose;
    bool m_activatingFlagByDistance = false;
    Ref<Transform> m_playerPose;
};
