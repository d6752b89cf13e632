/*
 * Tracks what a source plays by a flag and a start time on the world's clock, and reports each
 * start and stop to the world's AudioSystem. No sample is touched here: isPlaying and time are
 * worked out from the clock and the clip's length. Enabling and disabling the component drive Play
 * and Stop.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Mathf.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/World.h"

STONEWOOD_COMPONENT(AudioSource, "AudioSource");

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip).Doc("The sound that Play starts (empty: plays nothing)");
    t.Field("volume", &AudioSource::m_volume).Doc("Loudness from 0 (silent) to 1 (full)");
    t.Field("loop", &AudioSource::loop).Doc("Start the clip over each time it ends");
    t.Field("playOnAwake", &AudioSource::playOnAwake).Doc("Play the clip as soon as the source is switched on");
    t.State("m_playing", &AudioSource::m_playing).Doc("A clip started by Play is sounding");
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
}

// Level data sets the volume directly; the range holds from creation on.
void AudioSource::Awake() { SetVolume(m_volume); }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (m_playing) Stop();
}

// NaN is turned into silence before the clamp.
void AudioSource::SetVolume(float v) { m_volume = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }

// Calling it again while a clip plays moves the start time and records another Play, with no Stop
// in between.
void AudioSource::Play() {
    if (!isActiveAndEnabled() || !clip) return;
    m_playing = true;
    m_startedAt = world().time();
    if (auto* audio = AudioSystem::Of(world()))
        audio->Record({world().time(), AudioEventKind::Play, Ref<AudioSource>(this), gameObject()->Path(), clip.ptr,
                       clip->name, m_volume, loop});
}

// Leaves the playing flag and start time alone, so isPlaying and time do not notice one-shots. The
// product is clamped: volume 0.5 with scale 3 is recorded as 1.
void AudioSource::PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale) {
    if (!isActiveAndEnabled() || !oneShot) return;
    if (auto* audio = AudioSystem::Of(world()))
        audio->Record({world().time(), AudioEventKind::OneShot, Ref<AudioSource>(this), gameObject()->Path(), oneShot.ptr,
                       oneShot->name, Mathf::Clamp01(m_volume * volumeScale), false});
}

// Does not ask whether the source is enabled, since OnDisable relies on it. A Stop is recorded
// only if the flag was set, so repeated calls add nothing.
void AudioSource::Stop() {
    bool was = m_playing;
    m_playing = false;
    if (!was) return;
    if (auto* audio = AudioSystem::Of(world()))
        audio->Record({world().time(), AudioEventKind::Stop, Ref<AudioSource>(this), gameObject()->Path(), nullptr, "", m_volume, loop});
}

bool AudioSource::isPlaying() const {
    if (!m_playing || !clip) return false;
    if (loop) return true;
    return world().time() - m_startedAt < static_cast<double>(clip->length());
}

// Five seconds into a 2-second clip this gives 1 when looping and 2 otherwise. The length test
// keeps fmod from a zero divisor.
float AudioSource::time() const {
    if (!m_playing || !clip || clip->length() <= 0) return 0;
    double t = world().time() - m_startedAt;
    if (loop) return static_cast<float>(std::fmod(t, static_cast<double>(clip->length())));
    return static_cast<float>(std::min(t, static_cast<double>(clip->length())));
}
