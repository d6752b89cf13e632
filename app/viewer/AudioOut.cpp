/*
 * Plays a world's sounds through an SDL audio device. Pump turns new audio events into voices and
 * keeps them in step with their sources, while SDL calls Callback on its own thread, where Mix
 * adds the voices into one mono float stream. The two sides share the voice list under m_mutex:
 * Mix moves voices on and marks the finished ones dead, and Pump adds and erases them.
 */
#include "app/viewer/AudioOut.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/World.h"

namespace {

// Sends stderr to /dev/null while it lives.
class QuietStderr {
public:
    QuietStderr() {
        // Text buffered so far must go to the real stderr before the descriptor is switched.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Without a saved copy the old stderr could not be restored, so in that case nothing is
        // redirected.
        if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        // Flushed while still redirected, so that text buffered in the meantime does not surface
        // after the restore.
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

}  // namespace

bool AudioOut::Open(std::string& why) {
    QuietStderr quiet;
    // SDL tries its drivers in turn (or the one SDL_AUDIODRIVER names) and fails when none has a device.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioOut::Callback;
    want.userdata = this;
    // No format changes are allowed (the last 0), so SDL converts if the device differs and Mix
    // can rely on mono floats.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_device) {
        // Fetched before the shutdown call, which could replace SDL's error text.
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Set while the device is still paused, as it is after opening, because Mix divides by it.
    m_rate = have.freq;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void AudioOut::Close() {
    if (m_device) SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

void AudioOut::Pump(World& world) {
    auto* sys = AudioSystem::Of(world);
    if (!sys) return;
    auto events = sys->Since(m_cursor);
    std::lock_guard lock(m_mutex);
    for (auto& e : events) {
        const AudioSource* src = e.source.get();
        // A new Play replaces the source's earlier voice; one-shots are left to ring out.
        if (e.kind == AudioEventKind::Stop || e.kind == AudioEventKind::Play) {
            for (auto& v : m_voices)
                if (v.source == src && !v.oneShot) v.alive = false;
        }
        if (e.kind == AudioEventKind::Stop || !e.clip || e.clip->samples().empty()) continue;
        Voice v;
        // Shares ownership of the clip while pointing at its samples, so they stay valid as long
        // as the voice does.
        v.samples = std::shared_ptr<const std::vector<float>>(e.clip, &e.clip->samples());
        v.rate = e.clip->sampleRate;
        v.volume = e.volume;
        v.loop = e.loop && e.kind == AudioEventKind::Play;
        v.source = src;
        v.oneShot = e.kind == AudioEventKind::OneShot;
        if (v.oneShot) {
            auto next = [this] {
                // A xorshift generator: its state must not be 0, which it could never leave. The
                // result runs from 0 to 0.9999.
                m_vary ^= m_vary << 13;
                m_vary ^= m_vary >> 17;
                m_vary ^= m_vary << 5;
                return static_cast<float>(m_vary % 10000) / 10000.0f;
            };
            v.pitch = std::pow(2.0, (next() - 0.5) * 1.5 / 12);  // within three quarters of a semitone
            v.volume *= 0.85f + 0.15f * next();
        }
        m_voices.push_back(std::move(v));
    }
    // Follow the sources: a muted or disabled source fades its voices; a destroyed one stops them.
    std::vector<const AudioSource*> live;
    // A voice's source pointer is compared with the live ones before use, so one whose source is
    // gone is never followed.
    for (auto* s : world.FindObjectsOfType<AudioSource>(true)) live.push_back(s);
    for (auto& v : m_voices) {
        if (!v.source) continue;
        auto it = std::find(live.begin(), live.end(), v.source);
        if (it == live.end()) {
            v.alive = false;
            continue;
        }
        // One-shots keep the volume they started with.
        if (!v.oneShot) v.volume = (*it)->isActiveAndEnabled() ? (*it)->volume() : 0.0f;
    }
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), [](auto& v) { return !v.alive; }), m_voices.end());
}

void AudioOut::Callback(void* self, uint8_t* stream, int len) {
    static_cast<AudioOut*>(self)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void AudioOut::Mix(float* out, int frames) {
    // SDL does not clear the buffer beforehand, and the voices are added onto it.
    std::fill(out, out + frames, 0.0f);
    std::lock_guard lock(m_mutex);
    for (auto& v : m_voices) {
        const auto& s = *v.samples;
        // Source samples per output frame: a clip at 22050 Hz on a 44100 Hz device with pitch 1
        // moves by 0.5, so each sample is used twice.
        double step = static_cast<double>(v.rate) / m_rate * v.pitch;
        for (int i = 0; i < frames && v.alive; ++i) {
            size_t idx = static_cast<size_t>(v.pos);
            if (idx >= s.size()) {
                if (v.loop && !s.empty()) {
                    v.pos = 0;
                    idx = 0;
                } else {
                    // Marked only; Pump erases the voice later, so the list does not change size
                    // during mixing.
                    v.alive = false;
                    break;
                }
            }
            // One voice at full volume peaks at 0.6; two in step can reach 1.2, which the final
            // clamp cuts to 1.
            out[i] += s[idx] * v.volume * 0.6f;
            v.pos += step;
        }
    }
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
