#pragma once
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Component.h"

class AudioSource;

// Fades the audio source on its object in or out, and keeps it silent while sound effects are
// off. A fade never ends by itself: it pushes the volume every frame until the other call.
class FadeAudio : public Component {
public:
    void FadeIn();
    void FadeOut();

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<FadeAudio>& t);

private:
    float fadeSpeed = 0;  // volume per second
    bool m_fadeIn = false;
    bool m_fadeOut = false;
    Ref<AudioSource> m_audioSource;
    float _maxVolume = 0;  // 0: fade in without a limit of its own
};
