#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"
#include "engine/scene/Asset.h"

// A sound: mono samples at `sampleRate`. In assets.json a clip is either synthesised,
//   "Click": { "wave": "square", "frequency": 880, "duration": 0.06, "volume": 0.5,
//              "envelope": { "attack": 0.002, "decay": 0.02, "sustain": 0.4, "release": 0.03 } }
// with "wave" one of sine, square, triangle, saw, noise ("frequency" is not used by noise;
// "endFrequency" sweeps the pitch), layered from such tones ({ "layers": [...] }), composed as a
// score of parts at a tempo ({ "tempo": 120, "parts": [...] }; see ClipSynth.h), or read from a
// WAV file inside the data folder,
//   "Music": { "file": "audio/music.wav" }   (PCM 8, 16, 24 or 32 bit, or 32-bit float).
class AudioClip : public Asset {
public:
    static const char* AssetKind() { return "clips"; }
    static constexpr int kSynthRate = 22050;

    int sampleRate = kSynthRate;
    std::string file;            // as written, for clips read from a file
    std::string path;            // resolved file

    // The samples, -1 to 1. A synthesised clip makes them on the first call (a headless run,
    // which never plays a sound, never does; the composed music alone takes tens of ms).
    const std::vector<float>& samples() const;
    size_t frameCount() const { return m_frames; }
    float length() const { return sampleRate > 0 ? static_cast<float>(m_frames) / static_cast<float>(sampleRate) : 0; }

    // A silent clip of a given length (tests).
    static std::shared_ptr<AudioClip> Silent(const std::string& name, float seconds);
    static std::shared_ptr<AudioClip> Parse(const std::string& name, const Json& j, std::string& error);
    // Reads a WAV file's bytes; nullptr with `error` on a file it cannot read.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<unsigned char>& bytes, std::string& error);

private:
    void SetSamples(std::vector<float> samples);

    mutable std::vector<float> m_samples;
    size_t m_frames = 0;
    // A synthesised clip's description, until its samples are made.
    mutable std::once_flag m_made;
    mutable Json m_synth;
};
