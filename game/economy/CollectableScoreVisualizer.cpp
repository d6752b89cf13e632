/*
 * Drives a short-lived pop-up for a pick-up. The creator calls one of the SetScore overloads to
 * choose icon and text; Start then finds the camera and sets the removal time, and Update keeps
 * the pop-up turned to the camera. The overloads differ in how they treat gems, unknown kinds and
 * missing icons.
 */
#include "game/economy/CollectableScoreVisualizer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Text.h"

STONEWOOD_COMPONENT(CollectableScoreVisualizer, "CollectableScoreVisualizer");

void CollectableScoreVisualizer::Describe(TypeBuilder<CollectableScoreVisualizer>& t) {
    t.Field("scoreText", &CollectableScoreVisualizer::scoreText).Required().Doc("text that shows the amount picked up");
    t.State("m_target", &CollectableScoreVisualizer::m_target).Doc("the main camera the pop-up turns to face");
    t.Field("_stoneIcon", &CollectableScoreVisualizer::_stoneIcon).Doc("icon shown when the pick-up is stone");
    t.Field("_woodIcon", &CollectableScoreVisualizer::_woodIcon).Doc("icon shown when the pick-up is wood");
    t.Field("_goldIcon", &CollectableScoreVisualizer::_goldIcon).Doc("icon shown when the pick-up is gold");
    t.Field("_ironIcon", &CollectableScoreVisualizer::_ironIcon).Doc("icon shown when the pick-up is iron");
}

void CollectableScoreVisualizer::Start() {
    // Looked up once: with no main camera at this moment, the pop-up keeps the rotation it was
    // created with.
    if (Camera* cam = Camera::main()) m_target = cam->transform();
    // Removes the whole object, text and icons included, 2 seconds after Start, whenever the score
    // was set.
    Destroy(gameObject(), 2.0f);
}

void CollectableScoreVisualizer::Update() {
    // Repeated each frame because the camera may move during those 2 seconds.
    if (m_target) transform()->LookAt(*m_target);
}

void CollectableScoreVisualizer::SetScore(int score, ResourceType type) {
    int shown = -1;  // index into stone, wood, gold, iron
    switch (type) {
        case ResourceType::Stone: shown = 0; break;
        case ResourceType::Wood: shown = 1; break;
        case ResourceType::Gold: shown = 2; break;
        case ResourceType::Iron: shown = 3; break;
        default: break;  // gems and unknown kinds keep the template's icons
    }
    if (shown >= 0) {
        // The order must match the indexes chosen above. For wood, index 1 is switched on and 0, 2
        // and 3 off; a missing icon is skipped and the others are still set.
        const Ref<GameObject>* icons[] = {&_stoneIcon, &_woodIcon, &_goldIcon, &_ironIcon};
        for (int i = 0; i < 4; ++i)
            if (*icons[i]) (*icons[i])->SetActive(i == shown);
    }
    if (scoreText) scoreText->text = "+" + std::to_string(score);
}

// Nothing is put in front of the text, so a plus sign must already be in it.
void CollectableScoreVisualizer::SetScore(const std::string& score, ResourceType type) {
    // Buildings' pop-ups may come without icons: switching stops quietly at the first one
    // missing, and the text is still shown.
    int shown = 2;  // gold for Gold, Gem and anything unknown
    if (type == ResourceType::Stone) shown = 0;
    else if (type == ResourceType::Wood) shown = 1;
    else if (type == ResourceType::Iron) shown = 3;
    const Ref<GameObject>* icons[] = {&_stoneIcon, &_woodIcon, &_goldIcon, &_ironIcon};
    for (int i = 0; i < 4; ++i) {
        // With iron and no gold icon, stone and wood are switched off, the loop ends at index 2
        // and the iron icon stays as the template has it.
        if (!*icons[i]) break;
        (*icons[i])->SetActive(i == shown);
    }
    if (scoreText) scoreText->text = score;
}
