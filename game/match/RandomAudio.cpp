#include "game/match/RandomAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "game/match/SettingsManager.h"

STONEWOOD_COMPONENT(RandomAudio, "RandomAudio");

void RandomAudio::Describe(TypeBuilder<RandomAudio>& t) {
    t.Field("setRandomClip", &RandomAudio::setRandomClip);
    t.Field("clips", &RandomAudio::clips);
    t.State("m_audioSource", &RandomAudio::m_audioSource);
    t.Method("PlayRandomSound", &RandomAudio::PlayRandomSound);
}

const AssetRef<AudioClip>& RandomAudio::PickClip() const {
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
    if (!settings || !settings->_audio || clips.empty() || !m_audioSource) return;
    m_audioSource->PlayOneShot(PickClip());
}
