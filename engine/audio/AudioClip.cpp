/*
 * Turns an asset entry or the bytes of a WAV file into a mono clip. Parse chooses the route: an
 * entry with a file is read and decoded at once through FromWav, while one that describes a sound
 * is only checked and measured, and its description kept. The first call to samples() runs
 * SynthClip again, this time to fill the buffer. Both passes must agree on the size, because
 * frameCount() and length() rest on the first one's count.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Hash.h"
#include "engine/core/Mathf.h"
#include "engine/core/TextFile.h"
#include "engine/scene/AssetJson.h"
#include "engine/ui/DataFile.h"

// A fraction of a frame is cut off and a negative length gives an empty clip: 0.5 s makes 11025
// zeros, -1 s none.
std::shared_ptr<AudioClip> AudioClip::Silent(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->SetSamples(std::vector<float>(static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(kSynthRate)), 0.0f));
    return c;
}

void AudioClip::SetSamples(std::vector<float> samples) {
    m_samples = std::move(samples);
    m_frames = m_samples.size();
}

namespace {
// Noise from a generator of its own, seeded by the clip's name, so every run sounds alike and
// the game's random numbers are untouched. `fill` false only sizes `out` (see ClipSynth.h).
bool SynthClip(const std::string& name, const Json& j, std::vector<float>& out, std::string& error, bool fill) {
    // The generator in SynthTone only shifts and xors its state, so a state of 0 would stay 0;
    // setting the lowest bit rules that out.
    uint32_t noise = static_cast<uint32_t>(StringToHash(name)) | 1u;
    return j.contains("layers") ? SynthLayers(j, noise, out, error, fill)
           : j.contains("parts") ? SynthScore(j, noise, out, error, fill)
                                 : SynthTone(j, "", nullptr, noise, out, 0, error, 0, 1, fill);
}
}  // namespace

const std::vector<float>& AudioClip::samples() const {
    std::call_once(m_made, [this] {
        // Clips from a file or from Silent have no description; their samples were set by
        // SetSamples and stay as they are.
        if (m_synth.is_null()) return;
        std::string error;  // the description was checked when the clip was read
        std::vector<float> made;
        // The noise is seeded from `name`, so renaming a clip before this first call changes its
        // noise, though not its length.
        SynthClip(name, m_synth, made, error, true);
        m_samples = std::move(made);
        m_synth = Json();
    });
    return m_samples;
}

namespace {

using AssetJson::OnlyKeys;

// Built byte by byte, so neither the host's byte order nor the alignment of `p` matters: 44 AC 00
// 00 (hex) gives 44100.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Walks the chunks as far as the sound data, so the format chunk has to come before it. The clip
// keeps the file's own rate; its name and paths are left to the caller.
std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<unsigned char>& b, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = Le32(&b[pos + 4]);
        const unsigned char* body = &b[pos + 8];
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) break;
            format = Le16(body);
            channels = Le16(body + 2);
            rate = static_cast<int>(Le32(body + 4));
            bits = Le16(body + 14);
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = Le16(body + 24);  // extensible
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            data = body;
            dataSize = std::min<size_t>(size, avail);  // a cut-off file plays what it has
            break;
        }
        // Chunks are padded to an even size and `size` leaves the pad byte out: a 5-byte chunk
        // moves on by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    if (!format) {
        error = "WAV file without a format chunk";
        return nullptr;
    }
    if (!data) {
        error = "WAV file without sound data";
        return nullptr;
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) {
        error = "unsupported WAV encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
        return nullptr;
    }
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 192000) {
        error = "WAV file with " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
        return nullptr;
    }
    size_t bytes = static_cast<size_t>(bits / 8), frame = bytes * static_cast<size_t>(channels);
    // An incomplete frame at the end is dropped: 10 bytes of 16-bit stereo make 2 frames.
    size_t frames = dataSize / frame;
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int ch = 0; ch < channels; ++ch) {
            const unsigned char* p = data + i * frame + static_cast<size_t>(ch) * bytes;
            float v = 0;
            if (flt) {
                uint32_t u = Le32(p);
                std::memcpy(&v, &u, 4);
                if (!std::isfinite(v)) v = 0;
            } else if (bits == 8) {
                // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0.
                v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
            } else if (bits == 16) {
                v = static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
            } else if (bits == 24) {
                // The three bytes go into the top of the word, so that shifting back down by 8
                // carries the sign along: FF FF FF gives -1, not 16777215.
                int32_t s = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
                v = static_cast<float>(s) / 8388608.0f;
            } else {
                v = static_cast<float>(static_cast<int32_t>(Le32(p))) / 2147483648.0f;
            }
            sum += v;
        }
        // Channels are averaged, so PCM stays in range by itself; the clamp is for float files,
        // whose samples may lie beyond -1 to 1.
        samples[i] = Mathf::Clamp(sum / static_cast<float>(channels), -1.0f, 1.0f);
    }
    clip->SetSamples(std::move(samples));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Parse(const std::string& name, const Json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected { \"wave\": ..., \"duration\": ... }, { \"layers\": [...] }, { \"tempo\": ..., \"parts\": [...] } or { \"file\": \"audio/NAME.wav\" }";
        return nullptr;
    }
    if (j.contains("file")) {
        if (!OnlyKeys(j, {"file"}, "", error)) return nullptr;
        if (!j["file"].is_string()) {
            error = "file: expected a file name";
            return nullptr;
        }
        std::string fileName = j["file"].get<std::string>();
        auto resolved = ResolveDataFile(fileName, error);
        if (!error.empty()) {
            error = "file: " + error;
            return nullptr;
        }
        // Read with a bound, never blocking: a pipe or device in the file's place is refused.
        constexpr size_t kMaxSoundFileBytes = size_t{64} << 20;
        std::string text, why;
        switch (ReadTextFile(resolved.string(), kMaxSoundFileBytes, text, why)) {
            case TextFileResult::Read: break;
            case TextFileResult::TooLarge: error = "file: \"" + fileName + "\" is larger than 64 MB"; return nullptr;
            case TextFileResult::Missing: error = "file: cannot read \"" + fileName + "\""; return nullptr;
            default: error = "file: cannot read \"" + fileName + "\" (" + why + ")"; return nullptr;
        }
        std::vector<unsigned char> bytes(text.begin(), text.end());
        auto clip = FromWav(bytes, error);
        if (!clip) {
            error = "file: \"" + fileName + "\": " + error;
            return nullptr;
        }
        clip->name = name;
        clip->file = fileName;
        clip->path = resolved.string();
        return clip;
    }

    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    // Checked and measured now; the samples are made when first asked for.
    std::vector<float> sized;
    if (!SynthClip(name, j, sized, error, false)) return nullptr;
    // Only the size of this silent buffer is kept; the buffer itself goes when Parse returns.
    clip->m_frames = sized.size();
    // A copy, since samples() needs the description after the caller's `j` may be gone.
    clip->m_synth = j;
    return clip;
}

// The flag exists for its initialiser, which registers the reader during static initialisation.
static const bool g_clipKind = [] {
    AssetDb::RegisterKind("clips", [](const std::string& name, const Json& j, std::string& error) -> std::shared_ptr<Asset> {
        return AudioClip::Parse(name, j, error);
    });
    return true;
}();
