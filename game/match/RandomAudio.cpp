/*
 * Plays picked clips in two ways that share PickClip: Start makes the pick the source's own clip,
 * while PlayRandomSound plays it as a one-shot. Only the latter obeys the sound-effects setting.
 */
#include "game/match/RandomAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "game/match/SettingsManager.h"

STONEWOOD_COMPONENT(RandomAudio, "RandomAudio");

void RandomAudio::Describe(TypeBuilder<RandomAudio>& t) {
    t.Field("setRandomClip", &RandomAudio::setRandomClip).Doc("Play a randomly picked clip when the object starts");
    t.Field("clips", &RandomAudio::clips).Doc("The clips to pick from (at least one)");
    t.State("m_audioSource", &RandomAudio::m_audioSource).Doc("The audio source on this object that plays, taken at start");
    t.Method("PlayRandomSound", &RandomAudio::PlayRandomSound);
}

const AssetRef<AudioClip>& RandomAudio::PickClip() const {
    // Needs a non-empty list, which both callers check first: with no clips the upper bound would
    // be -1 and there would be no element to refer to.
    const int i = Random::Range(0, static_cast<int>(clips.size()) - 1);
    return clips[static_cast<size_t>(i)];
}

void RandomAudio::Start() {
    m_audioSource = GetComponent<AudioSource>();
    // An empty list has nothing to pick from; the source keeps its own clip.
    if (!setRandomClip || clips.empty() || !m_audioSource) return;
    m_audioSource->SetClip(PickClip());
    m_audioSource->Play();
}

void RandomAudio::PlayRandomSound() {
    SettingsManager* settings = SettingsManager::Instance.get();
    // Calls made before Start has looked up the source do nothing.
    if (!settings || !settings->_audio || clips.empty() || !m_audioSource) return;
    m_audioSource->PlayOneShot(PickClip());
}
