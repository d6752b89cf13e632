/*
 * Renders described sounds into one mono buffer at AudioClip::kSynthRate. SynthLayers and
 * SynthScore check their own keys, work out where each tone starts and leave the sound to
 * SynthTone, which grows the buffer as needed and adds to what is there. With `fill` false the
 * same path checks and sizes everything but computes no samples. The noise state is passed by
 * reference from tone to tone, so the order of layers, parts and notes affects how noise sounds. A
 * failure sets `error` and returns false.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Mathf.h"
#include "engine/scene/AssetJson.h"

namespace {

// A missing key succeeds and leaves `out` alone, so callers put the default there first. Both
// limits are allowed values.
bool SynthNumber(const Json& j, const char* key, double lo, double hi, double& out, const std::string& where, std::string& error) {
    if (!j.contains(key)) return true;
    const Json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s%s: expected a number from %g to %g", where.c_str(), key, lo, hi);
        error = buf;
        return false;
    }
    out = v.get<double>();
    return true;
}

constexpr double kLongestClip = 120;  // seconds

}  // namespace

bool NoteFrequency(const std::string& note, double& hz) {
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return false;
    int semitone = steps[note[0] - 'A'];
    size_t i = 1;
    // An accidental may cross the octave: Cb4 becomes 59, the same as B3.
    if (note[i] == '#') ++semitone, ++i;
    else if (note[i] == 'b') --semitone, ++i;
    if (i >= note.size()) return false;
    int octave = 0;
    for (; i < note.size(); ++i) {
        if (note[i] < '0' || note[i] > '9') return false;
        octave = octave * 10 + (note[i] - '0');
        if (octave > 9) return false;
    }
    int midi = 12 * (octave + 1) + semitone;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// Works in two ways. Without `noteFrequency`, `j` is a tone of its own and must give its duration.
// With it, `j` is a whole part of a score: pitch and length come from the caller, and "drop" sets
// the end pitch as a multiple of the start, so 0.5 falls from 440 to 220 Hz.
bool SynthTone(const Json& j, const std::string& where, const double* noteFrequency, uint32_t& noise, std::vector<float>& out, size_t offset,
               std::string& error, double noteSeconds, double volumeScale, bool fill) {
    bool note = noteFrequency != nullptr;
    // A part has keys a tone lacks, such as "notes", and SynthScore has already checked them.
    if (!note && !AssetJson::OnlyKeys(j, {"wave", "frequency", "endFrequency", "duration", "volume", "envelope", "delay"}, where, error))
        return false;
    std::string wave = "sine";
    if (j.contains("wave")) {
        if (!j["wave"].is_string()) {
            error = where + "wave: expected sine, square, triangle, saw or noise";
            return false;
        }
        wave = j["wave"].get<std::string>();
    }
    static const char* waves[] = {"sine", "square", "triangle", "saw", "noise"};
    if (std::find_if(std::begin(waves), std::end(waves), [&](const char* w) { return wave == w; }) == std::end(waves)) {
        error = where + "wave: expected sine, square, triangle, saw or noise, got \"" + wave + "\"";
        return false;
    }
    double freq = 440, duration = noteSeconds, volume = 1;
    if (!note) {
        if (!j.contains("duration")) {
            error = where + "missing \"duration\" (seconds)";
            return false;
        }
        if (!SynthNumber(j, "duration", 0.001, 30, duration, where, error)) return false;
    }
    if (!SynthNumber(j, "frequency", 1, 20000, freq, where, error)) return false;
    if (note) freq = *noteFrequency;
    double endFreq = freq;
    if (!note && !SynthNumber(j, "endFrequency", 1, 20000, endFreq, where, error)) return false;
    double drop = 1;
    if (note && !SynthNumber(j, "drop", 0.01, 4, drop, where, error)) return false;
    if (note) endFreq = freq * drop;
    if (!SynthNumber(j, "volume", 0, 1, volume, where, error)) return false;
    volume *= volumeScale;
    double attack = 0.005, decay = 0, sustain = 1, release = 0.02;
    if (j.contains("envelope")) {
        const Json& e = j["envelope"];
        std::string at = where + "envelope: ";
        if (!e.is_object()) {
            error = at + "expected { \"attack\", \"decay\", \"sustain\", \"release\" }";
            return false;
        }
        if (!AssetJson::OnlyKeys(e, {"attack", "decay", "sustain", "release"}, at, error)) return false;
        if (!SynthNumber(e, "attack", 0, 30, attack, at, error) || !SynthNumber(e, "decay", 0, 30, decay, at, error) ||
            !SynthNumber(e, "sustain", 0, 1, sustain, at, error) || !SynthNumber(e, "release", 0, 30, release, at, error))
            return false;
    }
    const double rate = AudioClip::kSynthRate;
    size_t n = static_cast<size_t>(duration * rate);
    // Only ever grows, so a short tone cannot cut off a longer one mixed in before.
    if (out.size() < offset + n) out.resize(offset + n, 0.0f);
    if (!fill) return true;
    double phase = 0;
    // The wave told apart once, not at every sample.
    const bool sine = wave == "sine", square = wave == "square", triangle = wave == "triangle", saw = wave == "saw";
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double f = freq + (endFreq - freq) * (t / duration);
        // Adding up the phase step by step keeps the wave continuous while the frequency sweeps;
        // multiplying `f` by `t` would overshoot the end pitch.
        phase += f / rate;
        phase -= std::floor(phase);
        double v;
        if (sine) v = std::sin(phase * 2 * Mathf::PI);
        else if (square) v = phase < 0.5 ? 1 : -1;
        else if (triangle) v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        else if (saw) v = 2 * phase - 1;
        else {
            // A xorshift step: it never turns a non-zero state into 0, so the seed must not be 0.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            v = static_cast<double>(noise) / 2147483648.0 - 1;
        }
        double amp;
        // With attack 0.1, decay 0.2 and sustain 0.5, the level is 0.5 at 0.05 s, 0.75 at 0.2 s
        // and 0.5 from 0.3 s on. The tests for > 0 also keep a zero time from being divided by.
        if (attack > 0 && t < attack) amp = t / attack;
        else if (decay > 0 && t < attack + decay) amp = 1 - (1 - sustain) * (t - attack) / decay;
        else amp = sustain;
        // The release lies inside the duration and scales whatever level the envelope has reached.
        // One longer than the tone lowers it from the start: 0.2 s on a 0.1 s tone begins at half
        // level.
        if (release > 0 && t > duration - release) amp *= std::max(0.0, (duration - t) / release);
        out[offset + i] += static_cast<float>(v * amp * volume);
    }
    return true;
}

bool SynthLayers(const Json& j, uint32_t& noise, std::vector<float>& out, std::string& error, bool fill) {
    if (!AssetJson::OnlyKeys(j, {"layers", "volume"}, "", error)) return false;
    double volume = 1;
    if (!SynthNumber(j, "volume", 0, 1, volume, "", error)) return false;
    const Json& layers = j["layers"];
    if (!layers.is_array() || layers.empty()) {
        error = "layers: expected a list of tones";
        return false;
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        std::string where = "layers[" + std::to_string(i) + "].";
        if (!layers[i].is_object()) {
            error = where.substr(0, where.size() - 1) + ": expected a tone { \"wave\", \"duration\", ... }";
            return false;
        }
        double delay = 0;
        if (!SynthNumber(layers[i], "delay", 0, 30, delay, where, error)) return false;
        // The overall volume scales each layer, and the clip lasts until the latest end of delay
        // plus duration.
        if (!SynthTone(layers[i], where, nullptr, noise, out, static_cast<size_t>(delay * AudioClip::kSynthRate), error, 0, volume, fill)) return false;
    }
    return true;
}

// Every part starts at time 0 and they sound together; within a part the notes follow one another.
bool SynthScore(const Json& j, uint32_t& noise, std::vector<float>& out, std::string& error, bool fill) {
    if (!AssetJson::OnlyKeys(j, {"tempo", "volume", "parts"}, "", error)) return false;
    double tempo = 0, volume = 1;
    if (!j.contains("tempo")) {
        error = "missing \"tempo\" (beats per minute)";
        return false;
    }
    if (!SynthNumber(j, "tempo", 20, 400, tempo, "", error) || !SynthNumber(j, "volume", 0, 1, volume, "", error)) return false;
    const Json& parts = j["parts"];
    if (!parts.is_array() || parts.empty()) {
        error = "parts: expected a list of parts";
        return false;
    }
    const double beat = 60.0 / tempo;
    for (size_t p = 0; p < parts.size(); ++p) {
        const Json& part = parts[p];
        std::string where = "parts[" + std::to_string(p) + "].";
        if (!part.is_object()) {
            error = where.substr(0, where.size() - 1) + ": expected a part { \"wave\", \"notes\", ... }";
            return false;
        }
        if (!AssetJson::OnlyKeys(part, {"wave", "frequency", "volume", "envelope", "notes", "repeat", "drop"}, where, error)) return false;
        double repeat = 1;
        if (!SynthNumber(part, "repeat", 1, 256, repeat, where, error)) return false;
        if (!part.contains("notes") || !part["notes"].is_string()) {
            error = where + "notes: expected NOTE:BEATS separated by spaces, for example \"C4:1 E4:0.5 r:0.5\"";
            return false;
        }
        double base = 440;
        if (!SynthNumber(part, "frequency", 1, 20000, base, where, error)) return false;
        struct Note {
            bool rest;
            double hz, beats;
        };
        std::vector<Note> notes;
        std::istringstream in(part["notes"].get<std::string>());
        for (std::string token; in >> token;) {
            size_t colon = token.find(':');
            double beats = 0;
            std::string name = token.substr(0, colon);
            bool good = colon != std::string::npos && colon + 1 < token.size();
            if (good) {
                char* end = nullptr;
                std::string count = token.substr(colon + 1);
                beats = std::strtod(count.c_str(), &end);
                // The number must reach the end of the token, so "C4:1z" is refused.
                good = end && *end == '\0' && std::isfinite(beats) && beats > 0 && beats <= 64;
            }
            // Starts with the part's own frequency, which an "x" note keeps; a named note
            // overwrites it.
            Note n{name == "r", base, beats};
            if (good && !n.rest && name != "x") good = NoteFrequency(name, n.hz);
            if (!good) {
                error = where + "notes: \"" + token + "\" is not NOTE:BEATS (a note such as C4 or F#3, x or r, and a length in beats)";
                return false;
            }
            notes.push_back(n);
        }
        double at = 0;
        for (int r = 0; r < static_cast<int>(repeat); ++r)
            for (const Note& n : notes) {
                double seconds = n.beats * beat;
                // Checked note by note, repeats included: at tempo 120 a 64-beat note lasts 32 s,
                // so its fourth pass would end at 128 s and fails.
                if (at + seconds > kLongestClip) {
                    error = where + "notes: the part lasts longer than 120 seconds";
                    return false;
                }
                // Rounded from the running time in seconds, so errors do not pile up: at tempo 130
                // a beat is 10176.92 frames, and the tenth ends at 101769, not 101770.
                size_t offset = static_cast<size_t>(std::llround(at * AudioClip::kSynthRate));
                if (!n.rest && !SynthTone(part, where, &n.hz, noise, out, offset, error, seconds, volume, fill)) return false;
                at += seconds;
                // Rests write nothing, so the buffer is extended here; a rest at the end of a part
                // still counts towards the clip's length.
                size_t end = static_cast<size_t>(std::llround(at * AudioClip::kSynthRate));
                if (out.size() < end) out.resize(end, 0.0f);
            }
    }
    return true;
}
