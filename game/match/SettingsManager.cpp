#include "game/match/SettingsManager.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
STONEWOOD_COMPONENT(SettingsManager, "SettingsManager");

Ref<SettingsManager> SettingsManager::Instance;
const std::string SettingsManager::MusicKey = "_MusicKey";
const std::string SettingsManager::AudioKey = "_AudioKey";
const std::string SettingsManager::VibrationKey = "_VibrationKey";

void SettingsManager::Describe(TypeBuilder<SettingsManager>& t) {
    t.Field("_music", &SettingsManager::_music);
    t.Field("_audio", &SettingsManager::_audio);
    t.Field("_vibration", &SettingsManager::_vibration);
    t.Field("onAudioOff", &SettingsManager::onAudioOff);
    t.Field("onAudioOn", &SettingsManager::onAudioOn);
    t.Field("onMusicOff", &SettingsManager::onMusicOff);
    t.Field("onMusicOn", &SettingsManager::onMusicOn);
    t.Field("onvibrationOff", &SettingsManager::onvibrationOff);
    t.Field("onvibrationOn", &SettingsManager::onvibrationOn);
    t.State("framePassed", &SettingsManager::framePassed);
}

void SettingsManager::OnEnable() { Instance = this; }
