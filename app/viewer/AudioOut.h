#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"

class World;
class AudioSource;
struct AudioEvent;

// Plays the world's recorded audio events through SDL audio: looping sources until they stop,
// one-shots once, every voice following its source's volume and enabled state. A one-shot
// plays a little higher or lower and louder or softer each time, so repeats do not drill.
class AudioOut {
public:
    // Opens the default output device quietly: sound libraries that find no sound card write
    // their complaints to stderr, so those go nowhere and `why` gets one line instead.
    bool Open(std::string& why);
    void Close();
    // Takes the events recorded since the last call and refreshes the voices' volumes.
    void Pump(World& world);

private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        int rate = 22050;
        double pos = 0;
        float volume = 1;
        bool loop = false;
        bool alive = true;
        const AudioSource* source = nullptr;  // identity only; never dereferenced on the audio thread
        bool oneShot = false;
        double pitch = 1;  // playback speed: one-shots vary a little each time
    };
    static void Callback(void* self, uint8_t* stream, int len);
    void Mix(float* out, int frames);

    unsigned m_device = 0;
    int m_rate = 44100;
    uint64_t m_cursor = 0;
    std::mutex m_mutex;
    std::vector<Voice> m_voices;
    uint32_t m_vary = 0x9e3779b9u;  // its own generator: the game's random numbers stay untouched
};
