#pragma once

#include "engine/core/Hash.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/Transform.h"

class Animator;
class GameObject;
class Text;

// The floating "received / required" panel of a zone, building or blacksmith upgrade. It pops up
// while a character is near and keeps its face turned to the camera.
class BuildingRequirements : public Component {
public:
    int m_showHash = StringToHash("Show");  // read-only
    int m_hideHash = StringToHash("Hide");  // read-only
    // Fired once, the first time the first row reads received equal to required.
    EventHook onWoodsCompleted;

    void UpdateUi(int recWood, int reqWood, int recStone, int reqStone);
    void ShowRequierementsUI();  // the in-progress look
    void Done();                 // the completed look
    void DestroyObject();
    // True while a character is near and the panel is up.
    bool shown() const { return m_active; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Describe(TypeBuilder<BuildingRequirements>& t);

private:
    Ref<Text> _woods;
    Ref<Text> _stones;
    Ref<GameObject> _inprogress;
    Ref<GameObject> _completed;
    Ref<Animator> _animator;
    Ref<Transform> m_lookTarget;
    bool m_active = false;
    Ref<Transform> m_childPose;
    bool m_woodsCompleted = false;
};
