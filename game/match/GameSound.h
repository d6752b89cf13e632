#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "game/match/AudioType.h"

// Switches the audio source on its object on or off with the music or sound-effects setting.
class GameSound : public Component {
public:
    AudioType audioType = AudioType::Music;

    void UpdateStatus();

    void Start() override;

    static void Describe(TypeBuilder<GameSound>& t);
};
