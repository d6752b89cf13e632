#pragma once
#include <string>

#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/EventHook.h"

// Skeleton: fields and operations other components use; its behaviour comes in its own change.
class SettingsManager : public Component {
public:
    static Ref<SettingsManager> Instance;
    static const std::string MusicKey;
    static const std::string AudioKey;
    static const std::string VibrationKey;

    bool _music = false;
    bool _audio = false;
    bool _vibration = false;
    EventHook onAudioOff;
    EventHook onAudioOn;
    EventHook onMusicOff;
    EventHook onMusicOn;
    EventHook onvibrationOff;
    EventHook onvibrationOn;

    void OnEnable() override;

    static void Describe(TypeBuilder<SettingsManager>& t);

private:
    int framePassed = 0;
};
