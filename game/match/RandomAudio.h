#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"

class AudioSource;

// Plays a clip picked at random from its list. The pick draws from [0, count - 1), so with two
// or more clips the last one never plays.
class RandomAudio : public Component {
public:
    bool setRandomClip = false;
    std::vector<AssetRef<AudioClip>> clips;

    void PlayRandomSound();

    void Start() override;

    static void Describe(TypeBuilder<RandomAudio>& t);

private:
    const AssetRef<AudioClip>& PickClip() const;

    Ref<AudioSource> m_audioSource;
};
