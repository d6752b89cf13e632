#pragma once
#include <fstream>
#include <string>

struct InputEvent;

// Writes the input a headless run played as an input script that `sim --input` replays to the
// same frame and state: the stick the world was given (the autopilot's, or an input script's held
// one), one joystick line each time it changes, and every key, call, click and frame-time line
// of an input script at the moment it took effect.
class RunRecorder {
public:
    // No file, no recording. A file that cannot be written is reported once on stderr.
    explicit RunRecorder(const std::string& file);
    void Stick(double time, float horizontal, float vertical);
    // A script line that took effect at `time` (joystick lines reach the file through Stick).
    void Applied(double time, const InputEvent& e);
    // Closes the file: false when a recording was asked for and not all of it was written (a
    // full disk shows only here, when the last of it goes out).
    bool Finish();

private:
    std::ofstream m_out;
    std::string m_file;
    float m_h = 2, m_v = 2;  // outside the stick's range: the first note is always written
};
