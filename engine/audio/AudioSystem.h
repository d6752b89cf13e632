#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"

class AudioSource;

enum class AudioEventKind { Play, OneShot, Stop };

// One thing an audio source did. Headless nothing sounds; the viewer turns these into sound and
// follows the source (volume, enabled) through `source` while it exists.
struct AudioEvent {
    double time = 0;
    AudioEventKind kind = AudioEventKind::Play;
    Ref<AudioSource> source;
    std::string sourcePath;                 // the source's object, "Music/Player"
    std::shared_ptr<const AudioClip> clip;  // none for Stop
    std::string clipName;
    float volume = 1;                       // the source's volume at that moment (times the one-shot scale)
    bool loop = false;
};

// The world's record of audio events, oldest first. It keeps the last kKeep of them; `Total()`
// counts every event ever recorded, so a reader can follow with a cursor.
class AudioSystem : public WorldSystem {
public:
    static constexpr size_t kKeep = 4096;
    static AudioSystem* Of(World& w) { return w.GetSystem<AudioSystem>(); }

    void Record(AudioEvent e);
    const std::deque<AudioEvent>& Events() const { return m_events; }
    // Plays and one-shots only.
    std::vector<AudioEvent> Plays() const;
    // The events after `cursor` (a previous Total()); moves the cursor to the end.
    std::vector<AudioEvent> Since(uint64_t& cursor) const;
    uint64_t Total() const { return m_total; }
    void Clear() { m_events.clear(); }

private:
    std::deque<AudioEvent> m_events;
    uint64_t m_total = 0;
};
