/*
 * Keeps three on/off settings in step between the preferences store, the toggles and the flags.
 * Start goes from the store to the flags to the toggles. After that the direction turns round:
 * every fourth Update writes the toggles to the store, fires the hooks and reloads the flags. Both
 * paths end in UpdateStatus, which has the active GameSound components refresh themselves. Start
 * has to fill the toggles before the first write-back, which would otherwise store whatever they
 * happened to show.
 */
#include "game/match/SettingsManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/match/GameSound.h"

STONEWOOD_COMPONENT(SettingsManager, "SettingsManager");

Ref<SettingsManager> SettingsManager::Instance;
const std::string SettingsManager::MusicKey = "_MusicKey";
const std::string SettingsManager::AudioKey = "_AudioKey";
const std::string SettingsManager::VibrationKey = "_VibrationKey";

namespace {

// Marks that the defaults have been written; only the key's presence is tested, not its value.
const char* const kNotFirstTimeKey = "NotFirstTime";

// A setting is on only when its stored value is exactly 1; a missing key reads as 0.
bool StoredOn(const std::string& key) { return Prefs::GetInt(key) == 1; }

// A missing toggle counts as off, so each write-back stores 0 for its setting and fires the off
// hook.
bool IsOn(const Ref<Toggle>& toggle) { return toggle && toggle->isOn(); }

void SetOn(const Ref<Toggle>& toggle, bool on) {
    if (toggle) toggle->SetIsOn(on);
}

// Stores the toggle's state under the key and fires the matching hook.
void WriteSetting(const Ref<Toggle>& toggle, const std::string& key, const EventHook& onHook, const EventHook& offHook) {
    if (IsOn(toggle)) {
        Prefs::SetInt(key, 1);
        onHook.Invoke();
    } else {
        Prefs::SetInt(key, 0);
        offHook.Invoke();
    }
}

}  // namespace

void SettingsManager::Describe(TypeBuilder<SettingsManager>& t) {
    t.Field("_music", &SettingsManager::_music).Doc("Music is on");
    t.Field("_audio", &SettingsManager::_audio).Doc("Sound effects are on");
    t.Field("_vibration", &SettingsManager::_vibration).Doc("Vibration is on");
    t.Field("audio_on_off", &SettingsManager::audio_on_off).Required().Doc("The switch for sound effects");
    t.Field("music_on_off", &SettingsManager::music_on_off).Required().Doc("The switch for music");
    t.Field("vibration_on_off", &SettingsManager::vibration_on_off).Required().Doc("The switch for vibration");
    t.Field("onAudioOff", &SettingsManager::onAudioOff).Doc("Calls made every few frames while sound effects are off");
    t.Field("onAudioOn", &SettingsManager::onAudioOn).Doc("Calls made every few frames while sound effects are on");
    t.Field("onMusicOff", &SettingsManager::onMusicOff).Doc("Calls made every few frames while music is off");
    t.Field("onMusicOn", &SettingsManager::onMusicOn).Doc("Calls made every few frames while music is on");
    t.Field("onvibrationOff", &SettingsManager::onvibrationOff).Doc("Calls made every few frames while vibration is off");
    t.Field("onvibrationOn", &SettingsManager::onvibrationOn).Doc("Calls made every few frames while vibration is on");
    t.Field("buttons", &SettingsManager::buttons).Doc("Buttons that play the click sound when pressed");
    t.Field("audioSource", &SettingsManager::audioSource).Doc("The source that plays the click sound");
    t.Field("clickButton", &SettingsManager::clickButton).Doc("The click sound");
    t.State("framePassed", &SettingsManager::framePassed).Doc("Frames since the settings were last written back");
    t.Method("UpdateStatus", &SettingsManager::UpdateStatus);
    t.Method("PlayClickSound", &SettingsManager::PlayClickSound);
}

// The component enabled last becomes the shared one.
void SettingsManager::OnEnable() { Instance = this; }

void SettingsManager::Start() {
    // The listeners capture a Ref and test it on each click, so they do not depend on a raw
    // pointer to this component.
    Ref<SettingsManager> self(this);
    for (const Ref<Button>& button : buttons)
        if (button)
            button->AddListener([self] {
                if (self) self->PlayClickSound();
            });

    // On the first run all three settings are stored as on. Without this the missing keys would
    // read as 0 and everything would start off. Later runs find the marker and leave the stored
    // choices alone.
    if (!Prefs::HasKey(kNotFirstTimeKey)) {
        Prefs::SetInt(MusicKey, 1);
        Prefs::SetInt(AudioKey, 1);
        Prefs::SetInt(VibrationKey, 1);
        Prefs::SetInt(kNotFirstTimeKey, 1);
    }
    LoadFlags();
    SetOn(audio_on_off, _audio);
    SetOn(music_on_off, _music);
    SetOn(vibration_on_off, _vibration);
    UpdateStatus();
}

void SettingsManager::Update() {
    ++framePassed;
    // Counts to 4, writes back and begins again at 0. The test is for equality, so the reset is
    // what keeps the cycle going.
    if (framePassed != kFramesPerWriteBack) return;
    WriteBack();
    framePassed = 0;
}

// The hooks fire inside WriteSetting, before LoadFlags, so a hook that reads the three flags still
// sees the values of the previous load.
void SettingsManager::WriteBack() {
    WriteSetting(audio_on_off, AudioKey, onAudioOn, onAudioOff);
    WriteSetting(music_on_off, MusicKey, onMusicOn, onMusicOff);
    WriteSetting(vibration_on_off, VibrationKey, onvibrationOn, onvibrationOff);
    LoadFlags();
    UpdateStatus();
}

// Reads the store and not the toggles, so the flags show what was saved, including a value that a
// hook has just written.
void SettingsManager::LoadFlags() {
    _music = StoredOn(MusicKey);
    _audio = StoredOn(AudioKey);
    _vibration = StoredOn(VibrationKey);
}

void SettingsManager::UpdateStatus() {
    // The list is kept for its room; taken out while in use, so a call back in here gets its own.
    std::vector<GameSound*> sounds = std::move(m_sounds);
    world().FindObjectsOfType(sounds);
    for (GameSound* sound : sounds)
        if (sound->isActiveAndEnabled()) sound->UpdateStatus();
    // Hands the list back for the next search; if a nested call left its own list here, this one
    // replaces it.
    m_sounds = std::move(sounds);
}

void SettingsManager::PlayClickSound() {
    // Whether to play is decided by the shared instance's flag, while the source and the clip are
    // this component's own.
    const Ref<SettingsManager>& settings = Instance;
    if (settings && settings->_audio && audioSource) audioSource->PlayOneShot(clickButton);
}
