/*
 * Moves a source's volume by a small step per frame, in the direction given by two flags. FadeIn
 * and FadeOut only set the flags; Update does the work and needs both a SettingsManager and the
 * source that Start looks up.
 */
#include "game/match/FadeAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "game/match/SettingsManager.h"

STONEWOOD_COMPONENT(FadeAudio, "FadeAudio");

void FadeAudio::Describe(TypeBuilder<FadeAudio>& t) {
    t.Field("fadeSpeed", &FadeAudio::fadeSpeed).Doc("Volume change per second while fading");
    t.State("m_fadeIn", &FadeAudio::m_fadeIn).Doc("The sound is fading in");
    t.State("m_fadeOut", &FadeAudio::m_fadeOut).Doc("The sound is fading out");
    t.State("m_audioSource", &FadeAudio::m_audioSource).Doc("The audio source on this object that is faded, taken at start");
    t.Field("_maxVolume", &FadeAudio::_maxVolume).Doc("Volume at which fading in stops (0: no limit of its own)");
    t.Method("FadeIn", &FadeAudio::FadeIn);
    t.Method("FadeOut", &FadeAudio::FadeOut);
}

void FadeAudio::Start() { m_audioSource = GetComponent<AudioSource>(); }

void FadeAudio::Update() {
    SettingsManager* settings = SettingsManager::Instance.get();
    AudioSource* source = m_audioSource.get();
    if (!settings || !source) return;
    // The flags survive this branch, so a fade-in climbs again from 0 once sound effects are back
    // on.
    if (!settings->_audio) {
        source->SetVolume(0);
        return;
    }
    // Scaled by frame time: a speed of 0.5 and a frame of 0.02 seconds give a step of 0.01.
    const float step = Time::deltaTime() * fadeSpeed;
    if (m_fadeIn) {
        // The last step may pass the limit; the source itself keeps the volume within 0 to 1.
        if (_maxVolume == 0) source->SetVolume(source->volume() + step);
        else if (_maxVolume > source->volume()) source->SetVolume(source->volume() + step);
    }
    if (m_fadeOut) source->SetVolume(source->volume() - step);
}

void FadeAudio::FadeIn() {
    m_fadeIn = true;
    // With both flags set, Update would add and subtract the same step in one frame.
    m_fadeOut = false;
}

void FadeAudio::FadeOut() {
    m_fadeOut = true;
    m_fadeIn = false;
}
