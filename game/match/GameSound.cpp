#include "game/match/GameSound.h"

#include "engine/audio/AudioSource.h"
#include "game/match/SettingsManager.h"

STONEWOOD_COMPONENT(GameSound, "GameSound");

void GameSound::Describe(TypeBuilder<GameSound>& t) {
    t.Field("audioType", &GameSound::audioType).Doc("Which setting switches this object's sound: Music or AudioEffect");
    t.Method("UpdateStatus", &GameSound::UpdateStatus);
}

void GameSound::Start() { UpdateStatus(); }

void GameSound::UpdateStatus() {
    // A scene without settings, or an object without a source, simply keeps its sound as it is.
    SettingsManager* settings = SettingsManager::Instance.get();
    auto* source = GetComponent<AudioSource>();
    if (!settings || !source) return;
    if (audioType == AudioType::AudioEffect) source->SetEnabled(settings->_audio);
    if (audioType == AudioType::Music) source->SetEnabled(settings->_music);
}
