/*
 * Tests how an audio source's volume fades in and out and how a clip is picked at random, each
 * with the sound-effects setting on and off or on alone. A scene is the settings object with its
 * three toggles plus one object under test, loaded with a seed and a set of generated clips. The
 * tests write the preferences right after loading and before the first step, then call the
 * component, and read either the source's volume or the audio system's record of plays.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/PrefsStore.h"
#include "game/match/FadeAudio.h"
#include "game/match/RandomAudio.h"
#include "game/match/SettingsManager.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace audio_components_test {

namespace {

// Quarter-second frames with a fade speed of 0.5: exact volume steps of 0.125.
constexpr float kDt = 0.25f;

// The tests tell the clips apart by these names, which the "clips" lists of the scenes refer to.
const char* const kClips = R"({"clips": {
  "A": {"wave": "sine", "frequency": 220, "duration": 0.1},
  "B": {"wave": "sine", "frequency": 330, "duration": 0.1},
  "C": {"wave": "sine", "frequency": 440, "duration": 0.1}
}})";

// The added text follows the last toggle directly, so it must begin with its own comma, as the two
// helpers below write it.
std::string Scene(const std::string& extraObjects) {
    return R"({"objects": [
      {"id": "settings", "components": [{"type": "SettingsManager", "audio_on_off": "#audioToggle:Toggle",
        "music_on_off": "#musicToggle:Toggle", "vibration_on_off": "#vibrationToggle:Toggle"}]},
      {"id": "audioToggle", "components": [{"type": "Toggle"}]},
      {"id": "musicToggle", "components": [{"type": "Toggle"}]},
      {"id": "vibrationToggle", "components": [{"type": "Toggle"}]})" +
           extraObjects + "]}";
}

// Both volumes are printed with six decimals, which keeps values such as 0.45 and 0.8 intact. The
// source does not play by itself.
std::string FadeObject(float maxVolume, float volume) {
    return R"(, {"id": "fade", "components": [{"type": "AudioSource", "playOnAwake": false, "volume": )" +
           std::to_string(volume) + R"(}, {"type": "FadeAudio", "fadeSpeed": 0.5, "_maxVolume": )" +
           std::to_string(maxVolume) + "}]}";
}

// The clips are passed as the text of a JSON list, so "[]" gives a component without clips.
std::string RandomObject(const std::string& clips, bool setRandomClip) {
    return R"(, {"id": "random", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "RandomAudio", "setRandomClip": )" +
           std::string(setRandomClip ? "true" : "false") + R"(, "clips": )" + clips + "}]}";
}

// Sets all three settings to on and then overwrites the audio one, so music and vibration stay on
// whatever is passed.
void SoundEffects(SceneFixture& f, bool on) {
    auto* store = f.world.GetSystem<PrefsStore>();
    for (const char* key : {"_MusicKey", "_AudioKey", "_VibrationKey"}) store->SetInt(key, 1);
    store->SetInt("_AudioKey", on ? 1 : 0);
    store->SetInt("NotFirstTime", 1);
}

// Counts the recorded plays by clip name. A clip that never played has no entry, but reading it
// with [] would insert a 0, so absence is checked through count, empty or a whole-map comparison.
std::map<std::string, int> PlayedClips(SceneFixture& f) {
    std::map<std::string, int> out;
    for (auto& e : AudioSystem::Of(f.world)->Plays()) ++out[e.clipName];
    return out;
}

TEST(FadeAudio, FadingInStopsRaisingOnceTheLimitIsReachedOrPassed) {
    struct Case {
        float maxVolume;
        int frames;
        float volume;
    };
    // Steps are 0.125. A limit of 0.5 is met after 4 frames and holds. With 0.45 the third frame
    // gives 0.375, still below, so the fourth raises to 0.5 and stays there: the limit can be
    // passed by part of a step. A limit of 0 does not stop the rise, which goes on to 1.
    for (const Case c : {Case{0.5f, 4, 0.5f}, Case{0.5f, 10, 0.5f}, Case{0.45f, 10, 0.5f}, Case{0, 4, 0.5f}, Case{0, 20, 1}}) {
        SceneFixture f(Scene(FadeObject(c.maxVolume, 0)), 1, {}, kClips);
        SoundEffects(f, true);
        f.Get<FadeAudio>("fade")->FadeIn();
        f.Step(c.frames, kDt);
        EXPECT_FLOAT_EQ(f.Get<AudioSource>("fade")->volume(), c.volume) << c.maxVolume << " after " << c.frames;
    }
}

TEST(FadeAudio, FadingOutLowersUntilSilentAndTheLastCallWins) {
    SceneFixture f(Scene(FadeObject(0, 1)), 1, {}, kClips);
    SoundEffects(f, true);
    auto* fade = f.Get<FadeAudio>("fade");
    fade->FadeIn();
    fade->FadeOut();
    // Had the fade-in won, the volume would still be 1; two steps down give 0.75.
    f.Step(2, kDt);
    EXPECT_FLOAT_EQ(f.Get<AudioSource>("fade")->volume(), 0.75f);
    // Six frames are enough to get from 0.75 to 0; the others show that the volume does not go
    // below it.
    f.Step(20, kDt);
    EXPECT_FLOAT_EQ(f.Get<AudioSource>("fade")->volume(), 0);
    fade->FadeIn();
    f.Step(1, kDt);
    EXPECT_FLOAT_EQ(f.Get<AudioSource>("fade")->volume(), 0.125f);
}

TEST(FadeAudio, SoundEffectsOffHoldTheSourceSilent) {
    // Starting at 0.8 makes the result clear: neither the old volume nor the fade-in may survive.
    SceneFixture f(Scene(FadeObject(0, 0.8f)), 1, {}, kClips);
    SoundEffects(f, false);
    f.Get<FadeAudio>("fade")->FadeIn();
    f.Step(6, kDt);
    EXPECT_FLOAT_EQ(f.Get<AudioSource>("fade")->volume(), 0);
}

TEST(RandomAudio, TheLastClipIsNeverPicked) {
    SceneFixture f(Scene(RandomObject(R"(["A", "B", "C"])", false)), 7, {}, kClips);
    SoundEffects(f, true);
    f.Step(1, kDt);
    auto* random = f.Get<RandomAudio>("random");
    // The first frame plays nothing, because setRandomClip is off, so these calls account for the
    // whole total of 200. That many picks make it all but certain that both A and B turn up.
    for (int k = 0; k < 200; ++k) random->PlayRandomSound();
    auto played = PlayedClips(f);
    EXPECT_GT(played["A"], 0);
    EXPECT_GT(played["B"], 0);
    EXPECT_EQ(played.count("C"), 0u);
    EXPECT_EQ(played["A"] + played["B"], 200);
}

TEST(RandomAudio, StartPicksAndPlaysAClipEvenWithSoundEffectsOff) {
    // Several seeds, since a single one could avoid the last clip by chance.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SceneFixture f(Scene(RandomObject(R"(["A", "B", "C"])", true)), seed, {}, kClips);
        SoundEffects(f, false);
        f.Step(1, kDt);
        auto* source = f.Get<AudioSource>("random");
        // Ends the test on a missing clip, because its name is read next.
        ASSERT_TRUE(source->clip) << seed;
        EXPECT_NE(source->clip->name, "C") << seed;
        EXPECT_TRUE(source->isPlaying()) << seed;
        // Later picks obey the setting.
        f.Get<RandomAudio>("random")->PlayRandomSound();
        EXPECT_EQ(PlayedClips(f).size(), 1u) << seed;
    }
}

TEST(RandomAudio, OneClipIsAlwaysPickedAndAnEmptyListPlaysNothing) {
    {
        SceneFixture f(Scene(RandomObject(R"(["C"])", true)), 3, {}, kClips);
        SoundEffects(f, true);
        f.Step(1, kDt);
        f.Get<RandomAudio>("random")->PlayRandomSound();
        // The last clip is left out of the choice just when there are others. Here C plays once at
        // the start and once for the call.
        EXPECT_EQ(PlayedClips(f), (std::map<std::string, int>{{"C", 2}}));
    }
    {
        SceneFixture f(Scene(RandomObject("[]", true)), 3, {}, kClips);
        SoundEffects(f, true);
        f.Step(1, kDt);
        f.Get<RandomAudio>("random")->PlayRandomSound();
        // With no clips, neither the start nor the call has anything to play.
        EXPECT_TRUE(PlayedClips(f).empty());
    }
}

}  // namespace

}  // namespace audio_components_test
