/*
 * Runs a settings screen frame by frame and checks how the stored values, the flags of
 * SettingsManager, its toggles and the audio sources follow one another. In the first frame the
 * store leads: its values set the flags and the toggles. From then on the toggles lead, and on
 * every fourth frame their states go back to the store and the flags, and the hooks fire. Values
 * must therefore be stored before the first step, and a toggle changed later takes effect only at
 * the next write-back.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/match/GameSound.h"
#include "game/match/SettingsManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace settings_manager_test {

namespace {

const char* const kClips = R"({"clips": {
  "Click": {"wave": "square", "frequency": 880, "duration": 0.05},
  "A": {"wave": "sine", "frequency": 220, "duration": 0.1},
  "B": {"wave": "sine", "frequency": 330, "duration": 0.1},
  "C": {"wave": "sine", "frequency": 440, "duration": 0.1}
}})";

// The settings screen: three toggles (shown off in the level, so that the start visibly sets
// them), two buttons, a click source, and one music and one effect source.
const char* const kSettingsScene = R"({"objects": [
  {"id": "settings", "components": [
    {"type": "SettingsManager", "audio_on_off": "#audioToggle:Toggle", "music_on_off": "#musicToggle:Toggle",
     "vibration_on_off": "#vibrationToggle:Toggle", "buttons": ["#play:Button", "#back:Button"],
     "audioSource": "#settings:AudioSource", "clickButton": "Click"},
    {"type": "AudioSource", "playOnAwake": false}]},
  {"id": "audioToggle", "components": [{"type": "Toggle", "isOn": false}]},
  {"id": "musicToggle", "components": [{"type": "Toggle", "isOn": false}]},
  {"id": "vibrationToggle", "components": [{"type": "Toggle", "isOn": false}]},
  {"id": "play", "components": [{"type": "Button"}]},
  {"id": "back", "components": [{"type": "Button"}]},
  {"id": "music", "components": [{"type": "AudioSource", "playOnAwake": false}, {"type": "GameSound", "audioType": "Music"}]},
  {"id": "effect", "components": [{"type": "AudioSource", "playOnAwake": false}, {"type": "GameSound", "audioType": "AudioEffect"}]}
]})";

// Keeps the names in the order of firing, since the tests check the order of the hooks as well as
// their number.
struct HookLog {
    std::vector<std::string> fired;
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& f : fired) n += f == name;
        return n;
    }
};

// The listeners capture `this`, so a scene has to stay where it was built and must not be copied
// or moved.
struct SettingsScene {
    SceneFixture f;
    SettingsManager* settings;
    HookLog hooks;

    // `stored` pre-seeds the store before anything starts; NotFirstTime is set whenever it is given.
    explicit SettingsScene(std::optional<std::array<int, 3>> stored = std::nullopt)
        : f(kSettingsScene, 1, {}, kClips), settings(f.Get<SettingsManager>("settings")) {
        // The array's order is music, audio, vibration, unlike the hooks, which fire for audio
        // first. {2, 0, 1} stores 2 for music, 0 for audio and 1 for vibration.
        if (stored) {
            Store().SetInt("_MusicKey", (*stored)[0]);
            Store().SetInt("_AudioKey", (*stored)[1]);
            Store().SetInt("_VibrationKey", (*stored)[2]);
            // Marks the values as coming from an earlier run; without it the start would take this
            // for the first run and write its defaults.
            Store().SetInt("NotFirstTime", 1);
        }
        struct Named {
            EventHook* hook;
            const char* name;
        };
        // Each listener keeps its own copy of the name, because `n` is gone by the time a hook
        // fires.
        for (Named n : {Named{&settings->onAudioOn, "audioOn"}, Named{&settings->onAudioOff, "audioOff"},
                        Named{&settings->onMusicOn, "musicOn"}, Named{&settings->onMusicOff, "musicOff"},
                        Named{&settings->onvibrationOn, "vibrationOn"}, Named{&settings->onvibrationOff, "vibrationOff"}})
            n.hook->AddListener([this, name = std::string(n.name)] { hooks.fired.push_back(name); });
    }
    PrefsStore& Store() { return *f.world.GetSystem<PrefsStore>(); }
    Toggle* ToggleOf(const char* id) { return f.Get<Toggle>(id); }
    AudioSource* Source(const char* id) { return f.Get<AudioSource>(id); }
    // Goes by the clip's name, so plays of other clips do not count as clicks.
    size_t Clicks() {
        size_t n = 0;
        for (auto& e : AudioSystem::Of(f.world)->Plays()) n += e.clipName == "Click";
        return n;
    }
};

TEST(SettingsManager, FirstRunStoresEverySettingAsOnAndShowsTheToggles) {
    SettingsScene s;
    ASSERT_FALSE(s.Store().HasKey("NotFirstTime"));
    s.f.Step(1);
    EXPECT_EQ(SettingsManager::Instance.get(), s.settings);
    for (const char* key : {"_MusicKey", "_AudioKey", "_VibrationKey", "NotFirstTime"})
        EXPECT_EQ(s.Store().GetInt(key), 1) << key;
    EXPECT_TRUE(s.settings->_music && s.settings->_audio && s.settings->_vibration);
    // The level has the toggles off, so finding them on proves that the start set them.
    for (const char* id : {"audioToggle", "musicToggle", "vibrationToggle"}) EXPECT_TRUE(s.ToggleOf(id)->isOn()) << id;
    EXPECT_TRUE(s.Source("music")->enabled());
    EXPECT_TRUE(s.Source("effect")->enabled());
}

// A flag is on only for exactly 1. The values 2 and -1 read as off, so a plain test for non-zero
// would fail here.
TEST(SettingsManager, OnlyAStoredOneReadsAsOn) {
    struct Case {
        int stored;
        bool on;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SettingsScene s(std::array<int, 3>{c.stored, c.stored, c.stored});
        s.f.Step(1);
        EXPECT_EQ(s.settings->_music, c.on) << c.stored;
        EXPECT_EQ(s.settings->_audio, c.on) << c.stored;
        EXPECT_EQ(s.settings->_vibration, c.on) << c.stored;
        EXPECT_EQ(s.ToggleOf("audioToggle")->isOn(), c.on) << c.stored;
    }
    // Defaults are written only on the very first run: existing values are kept.
    SettingsScene s(std::array<int, 3>{2, 0, 1});
    s.f.Step(1);
    // Read after one frame, ahead of the first write-back in frame 4, so the 2 is still as it was
    // stored.
    EXPECT_EQ(s.Store().GetInt("_MusicKey"), 2);
    EXPECT_FALSE(s.settings->_music);
    EXPECT_FALSE(s.settings->_audio);
    EXPECT_TRUE(s.settings->_vibration);
}

TEST(SettingsManager, TogglesAreWrittenBackEveryFourthFrameWithTheirHooks) {
    SettingsScene s(std::array<int, 3>{1, 1, 1});
    s.f.Step(1);
    s.ToggleOf("audioToggle")->SetIsOn(false);
    s.f.Step(2);  // frames 2 and 3: nothing written yet
    EXPECT_EQ(s.Store().GetInt("_AudioKey"), 1);
    EXPECT_TRUE(s.settings->_audio);
    EXPECT_TRUE(s.hooks.fired.empty());

    s.f.Step(1);  // frame 4: write-back
    EXPECT_EQ(s.Store().GetInt("_AudioKey"), 0);
    EXPECT_FALSE(s.settings->_audio);
    // Only the audio toggle changed, yet each of the three settings fires one hook, on or off
    // according to its state.
    EXPECT_EQ(s.hooks.fired, (std::vector<std::string>{"audioOff", "musicOn", "vibrationOn"}));
    EXPECT_FALSE(s.Source("effect")->enabled());
    EXPECT_TRUE(s.Source("music")->enabled());

    // Every later write-back fires the hooks again, changed or not.
    s.f.Step(8);
    // Frame 12 is reached, with write-backs in frames 4, 8 and 12, hence three of each.
    EXPECT_EQ(s.hooks.Count("audioOff"), 3);
    EXPECT_EQ(s.hooks.Count("musicOn"), 3);
    EXPECT_EQ(s.hooks.Count("vibrationOn"), 3);
    EXPECT_EQ(s.hooks.Count("audioOn"), 0);

    s.ToggleOf("vibrationToggle")->SetIsOn(false);
    s.ToggleOf("audioToggle")->SetIsOn(true);
    // Four frames from 12 to 16 hold exactly one write-back, wherever in the cycle the toggles are
    // changed, so each changed setting fires its new hook once.
    s.f.Step(4);
    EXPECT_EQ(s.Store().GetInt("_VibrationKey"), 0);
    EXPECT_FALSE(s.settings->_vibration);
    EXPECT_TRUE(s.settings->_audio);
    EXPECT_EQ(s.hooks.Count("vibrationOff"), 1);
    EXPECT_EQ(s.hooks.Count("audioOn"), 1);
}

TEST(SettingsManager, EveryListedButtonClicksWhileSoundEffectsAreOn) {
    SettingsScene on(std::array<int, 3>{1, 1, 1});
    on.f.Step(1);
    EXPECT_TRUE(on.f.Get<Button>("play")->Click());
    EXPECT_TRUE(on.f.Get<Button>("back")->Click());
    EXPECT_EQ(on.Clicks(), 2u);

    SettingsScene off(std::array<int, 3>{1, 0, 1});
    off.f.Step(1);
    off.f.Get<Button>("play")->Click();
    // Calling the method directly shows that the setting is honoured there too, not just on the
    // way through a button.
    off.settings->PlayClickSound();
    EXPECT_EQ(off.Clicks(), 0u);
}

// The two mixed cases matter most: with music 1 and audio 0 only the music source may stay
// enabled, and the reverse for 0 and 1. Crossed keys or audio types would fail there.
TEST(SettingsManager, GameSoundsFollowTheirOwnSetting) {
    struct Case {
        int music, audio;
        bool musicEnabled, effectEnabled;
    };
    for (const Case c : {Case{1, 1, true, true}, Case{1, 0, true, false}, Case{0, 1, false, true}, Case{0, 0, false, false}}) {
        SettingsScene s(std::array<int, 3>{c.music, c.audio, 1});
        s.f.Step(1);
        EXPECT_EQ(s.Source("music")->enabled(), c.musicEnabled) << c.music << c.audio;
        EXPECT_EQ(s.Source("effect")->enabled(), c.effectEnabled) << c.music << c.audio;
    }
}

// "music" has a source but the level has no SettingsManager, so the source stays enabled. "bare"
// has no AudioSource to switch.
TEST(SettingsManager, AGameSoundWithoutSettingsOrSourceKeepsItsState) {
    SceneFixture f(R"({"objects": [
      {"id": "music", "components": [{"type": "AudioSource", "playOnAwake": false}, {"type": "GameSound", "audioType": "Music"}]},
      {"id": "bare", "components": [{"type": "GameSound", "audioType": "AudioEffect"}]}
    ]})", 1, {}, kClips);
    f.Step(2);
    EXPECT_TRUE(f.Get<AudioSource>("music")->enabled());
    // Nothing is compared here: the call only has to return without a source to act on.
    f.Get<GameSound>("bare")->UpdateStatus();
}


// A plain substring search, so the tests depend on the field being named in a message and not on
// its wording.
bool AnyLineNames(const std::vector<std::string>& errors, const std::string& field) {
    for (auto& e : errors)
        if (e.find(field) != std::string::npos) return true;
    return false;
}

// The audio toggle is linked and the other two are not. Both missing fields must be named, so
// loading may not stop reporting at the first one.
TEST(SettingsManager, ALevelWithoutItsTogglesDoesNotLoad) {
    auto errors = LoadErrors(R"({"objects": [
      {"id": "toggle", "components": [{"type": "Toggle"}]},
      {"id": "settings", "components": [{"type": "SettingsManager", "audio_on_off": "#toggle:Toggle"}]}
    ]})");
    EXPECT_TRUE(AnyLineNames(errors, "music_on_off")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(AnyLineNames(errors, "vibration_on_off")) << ::testing::PrintToString(errors);
}

}  // namespace

}  // namespace settings_manager_test
