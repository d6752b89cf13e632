#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

class GameSound;

class AudioSource;
class Button;
class Toggle;

// The music, sound-effects and vibration settings: kept in the preferences store, mirrored in
// three flags that other components read through the singleton, switched with three toggles.
// The toggles are polled every fourth frame, and every poll fires the on or off hook of each
// setting, changed or not.
class SettingsManager : public Component {
public:
    static Ref<SettingsManager> Instance;
    static const std::string MusicKey;
    static const std::string AudioKey;
    static const std::string VibrationKey;

    // Loaded from the store when the component starts; level values are overwritten.
    bool _music = false;
    bool _audio = false;
    bool _vibration = false;
    Ref<Toggle> audio_on_off;
    Ref<Toggle> music_on_off;
    Ref<Toggle> vibration_on_off;
    EventHook onAudioOff;
    EventHook onAudioOn;
    EventHook onMusicOff;
    EventHook onMusicOn;
    EventHook onvibrationOff;
    EventHook onvibrationOn;
    std::vector<Ref<Button>> buttons;
    Ref<AudioSource> audioSource;
    AssetRef<AudioClip> clickButton;

    void UpdateStatus();
    void PlayClickSound();

    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<SettingsManager>& t);

private:
    static constexpr int kFramesPerWriteBack = 4;

    void LoadFlags();
    void WriteBack();

    int framePassed = 0;
    std::vector<GameSound*> m_sounds;  // room for UpdateStatus's search
};
