// The game's own sounds, rendered to WAV files and measured as a player would hear them: none
// clips, the effects sit within 6 dB of each other, the music loop lasts long enough not to
// nag and stays under the effects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSynth.h"
#include "engine/scene/Asset.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace clip_loudness_test {

namespace {

// A mono 32-bit float WAV file of the samples.
std::vector<unsigned char> FloatWav(const std::vector<float>& samples, int rate) {
    std::vector<unsigned char> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 4);
    tag("RIFF");
    put32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(3);  // float
    put16(1);
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 4);
    put16(4);
    put16(32);
    tag("data");
    put32(bytes);
    for (float s : samples) {
        uint32_t u;
        std::memcpy(&u, &s, 4);
        put32(u);
    }
    return out;
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// Loudness in dB: the root mean square of the loudest 50 ms.
double LoudestDb(const std::vector<float>& s, int rate) {
    size_t window = std::min(s.size(), static_cast<size_t>(rate / 20));
    if (window == 0) return -200;
    double sum = 0, best = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += static_cast<double>(s[i]) * s[i];
        if (i >= window) sum -= static_cast<double>(s[i - window]) * s[i - window];
        if (i + 1 >= window) best = std::max(best, sum);
    }
    return 10 * std::log10(std::max(best / static_cast<double>(window), 1e-20));
}

}  // namespace

TEST(ClipLoudness, TheGamesSoundsNeitherClipNorDrownEachOther) {
    std::string file = std::string(STONEWOOD_SOURCE_DATA) + "/assets.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    AssetDb db;
    auto errors = db.Load(Json::parse(in), file);
    ASSERT_TRUE(errors.empty()) << errors.front();
    auto dir = std::filesystem::temp_directory_path() / ("stonewood-clips-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const char* effects[] = {"Click", "Pickup", "Hit", "Build", "Chop", "Win", "Lose", "Arrow"};
    std::map<std::string, double> loudness;
    for (const char* name : {"Click", "Pickup", "Hit", "Build", "Chop", "Win", "Lose", "Arrow", "Music"}) {
        SCOPED_TRACE(name);
        auto clip = db.Get<AudioClip>(name);
        ASSERT_TRUE(clip);
        // The length known at load (before any sample is made) is the length made.
        const size_t frames = clip->frameCount();
        ASSERT_EQ(clip->samples().size(), frames);
        EXPECT_GT(Peak(clip->samples()), 0.01f) << "made silent";
        // Through a file, as a sound editor would get it.
        auto path = dir / (std::string(name) + ".wav");
        auto bytes = FloatWav(clip->samples(), clip->sampleRate);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ifstream back(path, std::ios::binary);
        std::vector<unsigned char> read((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
        std::string error;
        auto heard = AudioClip::FromWav(read, error);
        ASSERT_TRUE(heard) << error;
        ASSERT_EQ(heard->samples().size(), clip->samples().size());
        EXPECT_LT(Peak(heard->samples()), 0.98f) << "clips";
        loudness[name] = LoudestDb(heard->samples(), heard->sampleRate);
    }
    auto [quiet, loud] = std::minmax_element(std::begin(effects), std::end(effects),
                                             [&](const char* a, const char* b) { return loudness[a] < loudness[b]; });
    EXPECT_LE(loudness[*loud] - loudness[*quiet], 6.0) << *loud << " " << loudness[*loud] << " dB, " << *quiet << " " << loudness[*quiet] << " dB";
    EXPECT_LT(loudness["Music"], loudness[*quiet]) << "the music is louder than " << *quiet;
    EXPECT_GE(db.Get<AudioClip>("Music")->length(), 30.0f) << "the music repeats too soon";
    std::filesystem::remove_all(dir);
}

// Scores and layers: notes by name, the clip as long as its longest part, faults named where
// they are.
TEST(ClipLoudness, ScoresAndLayersAreReadAsWritten) {
    double hz = 0;
    ASSERT_TRUE(NoteFrequency("A4", hz));
    EXPECT_NEAR(hz, 440, 1e-9);
    ASSERT_TRUE(NoteFrequency("C4", hz));
    EXPECT_NEAR(hz, 261.63, 0.01);
    ASSERT_TRUE(NoteFrequency("F#3", hz));
    EXPECT_NEAR(hz, 185.0, 0.01);
    for (const char* bad : {"H4", "C", "Cx4", "C#", ""}) EXPECT_FALSE(NoteFrequency(bad, hz)) << bad;

    std::string error;
    auto score = AudioClip::Parse("S", Json::parse(R"({"tempo": 120, "parts": [
        {"wave": "sine", "notes": "C4:1 r:1 E4:2"}, {"wave": "noise", "notes": "x:0.5", "repeat": 3}]})"), error);
    ASSERT_TRUE(score) << error;
    EXPECT_NEAR(score->length(), 2.0, 1e-3);  // four beats at 120
    auto layered = AudioClip::Parse("L", Json::parse(R"({"layers": [{"duration": 0.1}, {"duration": 0.2, "delay": 0.1}]})"), error);
    ASSERT_TRUE(layered) << error;
    EXPECT_NEAR(layered->length(), 0.3, 1e-3);
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"tempo": 120, "parts": [{"notes": "C4:1 Q9:1"}]})", "parts[0].notes: \"Q9:1\" is not NOTE:BEATS (a note such as C4 or F#3, x or r, and a length in beats)"},
        {R"({"tempo": 120, "parts": [{"notes": "C4"}]})", "parts[0].notes: \"C4\" is not NOTE:BEATS (a note such as C4 or F#3, x or r, and a length in beats)"},
        {R"({"parts": [{"notes": "C4:1"}]})", "missing \"tempo\" (beats per minute)"},
        {R"({"tempo": 120, "parts": [{"notes": "C4:1", "pitch": 3}]})", "parts[0].unknown key \"pitch\""},
        {R"({"layers": [{"duration": 0.1}, {"wave": "hum", "duration": 1}]})", "layers[1].wave: expected sine, square, triangle, saw or noise, got \"hum\""},
        {R"({"layers": []})", "layers: expected a list of tones"},
    };
    for (auto& c : cases) {
        EXPECT_FALSE(AudioClip::Parse("X", Json::parse(c.json), error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}

}  // namespace clip_loudness_test
