#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "game/economy/ResourceType.h"

class GameObject;
class Text;
class Transform;

// A floating "+N" with the kind's icon. Faces the main camera and removes itself after 2 s.
class CollectableScoreVisualizer : public Component {
public:
    // "+" and the amount, with the icon of the kind (Gem and unknown kinds keep the icons as
    // the template has them).
    void SetScore(int score, ResourceType type);
    // The text as given (a building's "+10%"), with an icon.
    void SetScore(const std::string& score, ResourceType type);

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<CollectableScoreVisualizer>& t);

private:
    Ref<Text> scoreText;
    Ref<Transform> m_target;
    Ref<GameObject> _stoneIcon;
    Ref<GameObject> _woodIcon;
    Ref<GameObject> _goldIcon;
    Ref<GameObject> _ironIcon;
};
