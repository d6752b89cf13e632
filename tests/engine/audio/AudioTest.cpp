/*
 * Drives audio sources through a stepped world and reads back what the audio system recorded, so
 * no sound has to be heard. The fixture builds one object with a source and leaves it inactive;
 * each test changes the source if it needs to, calls Activate(), then plays, steps time and checks
 * the recorded events. The later tests need no world: they build clips from JSON descriptions or
 * from WAV bytes assembled in memory, and check the samples, the lengths and the exact error
 * texts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/World.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace audio_test {

namespace {

struct AudioFixture : ::testing::Test {
    World world;
    GameObject* go = world.CreateObject("Music");
    AudioSource* src = nullptr;
    AssetRef<AudioClip> click{AudioClip::Silent("Click", 0.25f)};
    AssetRef<AudioClip> song{AudioClip::Silent("Song", 2.0f)};
    void SetUp() override {
        // Holds back activation while the source is set up, so a test can still change playOnAwake
        // before Activate() lets it take effect.
        World::DeferActivation defer(world);
        src = go->AddComponent<AudioSource>();
        src->playOnAwake = false;
        src->clip = song;
    }
    void Activate() { world.Activate(go); }
    AudioSystem& audio() { return *AudioSystem::Of(world); }
};

TEST_F(AudioFixture, VolumeIsHeldWithinZeroAndOne) {
    Activate();
    // Values past either end are cut to the nearest bound. NAN needs its own case because every
    // ordered comparison with it is false, so a clamp made of plain comparisons can let it
    // through; it must come out as 0.
    for (auto [set, expected] : {std::pair{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}}) {
        src->SetVolume(set);
        EXPECT_EQ(src->volume(), expected) << set;
    }
}

TEST_F(AudioFixture, PlaysAreRecordedWithClipVolumeAndTime) {
    Activate();
    world.Step(0.5f);
    src->SetVolume(0.5f);
    src->Play();
    // A one-shot's volume is multiplied by the source's: 0.5 * 0.5 gives the 0.25 expected below,
    // while Play records the source's 0.5 alone.
    src->PlayOneShot(click, 0.5f);
    auto plays = audio().Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].kind, AudioEventKind::Play);
    EXPECT_EQ(plays[0].clipName, "Song");
    EXPECT_EQ(plays[0].sourcePath, "Music");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_DOUBLE_EQ(plays[0].time, 0.5);
    EXPECT_EQ(plays[1].kind, AudioEventKind::OneShot);
    EXPECT_EQ(plays[1].clipName, "Click");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
    EXPECT_TRUE(src->isPlaying());  // a one-shot leaves the clip playing
}

TEST_F(AudioFixture, IsPlayingUntilTheClipEndsUnlessItLoops) {
    Activate();
    src->Play();
    // The song lasts 2 seconds: 19 steps of 0.1 reach 1.9, just short of the end, and the next
    // step of 0.2 passes it. Stopping short of 2.0 keeps float rounding out of the result.
    for (int i = 0; i < 19; ++i) world.Step(0.1f);
    EXPECT_TRUE(src->isPlaying());
    world.Step(0.2f);
    EXPECT_FALSE(src->isPlaying());
    src->loop = true;
    src->Play();
    // Five seconds is two and a half passes of the song, so only looping can keep it playing.
    for (int i = 0; i < 50; ++i) world.Step(0.1f);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(audio().Events().back().kind, AudioEventKind::Stop);
}

TEST_F(AudioFixture, DisabledSourcePlaysNothingAndDisablingStopsIt) {
    Activate();
    src->Play();
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    // Neither call may leave a record while the source is disabled, so the count stays at the one
    // play made before.
    src->Play();
    src->PlayOneShot(click);
    EXPECT_EQ(audio().Plays().size(), 1u);
    // The other way to be silent: the source itself is enabled again, but its object is inactive.
    go->SetActive(false);
    src->SetEnabled(true);
    src->Play();
    EXPECT_EQ(audio().Plays().size(), 1u);
}

TEST_F(AudioFixture, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
    src->playOnAwake = true;
    Activate();
    EXPECT_EQ(audio().Plays().size(), 1u);
    src->SetEnabled(false);
    src->SetEnabled(true);
    EXPECT_EQ(audio().Plays().size(), 2u);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioFixture, ReadersFollowEventsWithACursor) {
    Activate();
    // The reader owns the cursor and Since() moves it past what it returns, which is why the
    // second call with the same variable finds nothing.
    uint64_t cursor = 0;
    src->Play();
    EXPECT_EQ(audio().Since(cursor).size(), 1u);
    EXPECT_TRUE(audio().Since(cursor).empty());
    src->PlayOneShot(click);
    src->PlayOneShot(click);
    EXPECT_EQ(audio().Since(cursor).size(), 2u);
}

// Appends the low n bytes of v, lowest first, as WAV stores its numbers: 8000 (0x1F40) in 4 bytes
// becomes 40 1F 00 00.
void PutLe(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
}

// Builds a 16-bit PCM WAV with a 44-byte header. Samples are interleaved, one per channel in turn,
// so the list's length should be a multiple of channels. The size near the start is 36 plus the
// data because it leaves out the first 8 bytes of the file.
std::string Wav(int channels, int rate, const std::vector<int16_t>& samples) {
    std::string data;
    for (int16_t v : samples) PutLe(data, static_cast<uint16_t>(v), 2);
    std::string s = "RIFF";
    PutLe(s, static_cast<uint32_t>(36 + data.size()), 4);
    s += "WAVEfmt ";
    PutLe(s, 16, 4);
    PutLe(s, 1, 2);
    PutLe(s, static_cast<uint32_t>(channels), 2);
    PutLe(s, static_cast<uint32_t>(rate), 4);
    PutLe(s, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(s, static_cast<uint32_t>(channels * 2), 2);
    PutLe(s, 16, 2);
    s += "data";
    PutLe(s, static_cast<uint32_t>(data.size()), 4);
    return s + data;
}

TEST(AudioClip, SynthesisedFromADescription) {
    std::string error;
    auto tone = AudioClip::Parse("Beep", Json::parse(R"({"wave": "square", "frequency": 440, "duration": 0.5, "volume": 0.5,
        "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.5, "release": 0.1}})"), error);
    ASSERT_TRUE(tone) << error;
    EXPECT_NEAR(tone->length(), 0.5f, 1e-3);
    float peak = 0;
    for (float v : tone->samples()) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_NEAR(tone->samples().back(), 0.0f, 0.01f);  // released to silence

    auto a = AudioClip::Parse("Hit", Json::parse(R"({"wave": "noise", "duration": 0.1})"), error);
    auto b = AudioClip::Parse("Hit", Json::parse(R"({"wave": "noise", "duration": 0.1})"), error);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->samples(), b->samples());  // the same every run
}

TEST(AudioClip, RejectsBadDescriptions) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"wave": "sine"})", "missing \"duration\" (seconds)"},
        {R"({"wave": "organ", "duration": 1})", "wave: expected sine, square, triangle, saw or noise, got \"organ\""},
        {R"({"duration": -1})", "duration: expected a number from 0.001 to 30"},
        {R"({"duration": 1, "volume": 2})", "volume: expected a number from 0 to 1"},
        {R"({"duration": 1, "envelope": {"sustain": 3}})", "envelope: sustain: expected a number from 0 to 1"},
        {R"({"duration": 1, "pitch": 2})", "unknown key \"pitch\""},
        {R"({"file": "../../etc/passwd"})", "file: file name \"../../etc/passwd\" leaves the data folder"},
        {R"({"file": "/etc/passwd"})", "file: file name \"/etc/passwd\" must be relative to the data folder"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::Parse("X", Json::parse(c.json), error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST(AudioClip, ReadsWavFilesInsideTheDataFolder) {
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("stonewood-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "audio");
    std::ofstream(dir / "audio" / "stereo.wav", std::ios::binary) << Wav(2, 8000, {16384, 0, -32768, -32768, 0, 0, 100, 100});
    std::ofstream(dir / "audio" / "junk.wav", std::ios::binary) << "not a sound";
    AssetDb db;
    // Bad entries are reported without stopping the load: Stereo is still there to fetch beside
    // the two errors.
    auto errors = db.Load(Json::parse(R"({"clips": {"Stereo": {"file": "audio/stereo.wav"}, "Junk": {"file": "audio/junk.wav"},
                                                    "Missing": {"file": "audio/missing.wav"}}})"),
                          (dir / "assets.json").string());
    auto clip = db.Get<AudioClip>("Stereo");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 8000);
    ASSERT_EQ(clip->samples().size(), 4u);  // mixed down to mono
    // Each pair is averaged, then scaled by 32768: (16384 + 0) / 2 gives 0.25, and two of -32768
    // give exactly -1.
    EXPECT_FLOAT_EQ(clip->samples()[0], 0.25f);
    EXPECT_FLOAT_EQ(clip->samples()[1], -1.0f);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000);
    // Sorted so that the comparison doesn't depend on the order in which the entries were loaded.
    std::sort(errors.begin(), errors.end());
    std::string file = (dir / "assets.json").string();
    std::vector<std::string> expected = {file + ": clips > Junk: file: \"audio/junk.wav\": not a WAV file",
                                         file + ": clips > Missing: file: cannot read \"audio/missing.wav\""};
    EXPECT_EQ(errors, expected);
    std::filesystem::remove_all(dir);
}

TEST(AudioClip, CutOffWavPlaysWhatItHas) {
    std::string w = Wav(1, 8000, {1000, 2000, 3000, 4000});
    // Four samples take 8 bytes; 5 remain, which is two whole samples and a stray byte, while the
    // header still promises 8.
    w.resize(w.size() - 3);  // one whole sample and half of another
    std::vector<unsigned char> bytes(w.begin(), w.end());
    std::string error;
    auto clip = AudioClip::FromWav(bytes, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples().size(), 2u);
}

}  // namespace

}  // namespace audio_test
