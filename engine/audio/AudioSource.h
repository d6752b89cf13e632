#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"

template <class T>
class TypeBuilder;

// Plays clips. Headless, every play is recorded in the world's AudioSystem (tests and the
// viewer read it). A disabled source, or one on an inactive object, plays nothing; disabling it
// stops it, and enabling it with `playOnAwake` plays its clip again.
class AudioSource : public Component {
public:
    static void Describe(TypeBuilder<AudioSource>& t);

    AssetRef<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;

    float volume() const { return m_volume; }
    // Held within [0, 1].
    void SetVolume(float v);
    void SetClip(AssetRef<AudioClip> c) { clip = std::move(c); }

    // Plays `clip` from its start, replacing what the source played.
    void Play();
    // Plays a clip once on top of what the source plays; `volumeScale` times the volume.
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1);
    void Stop();
    // The clip started by Play is still sounding (always, once started, for a looping source).
    bool isPlaying() const;
    // Seconds into the clip started by Play.
    float time() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_volume = 1;
    bool m_playing = false;
    double m_startedAt = 0;
};
