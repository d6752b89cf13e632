#pragma once
#include <fstream>
#include <string>

// Writes the stick of a headless run as an input script that `sim --input` replays: one
// joystick line each time the deflection changes.
class StickRecorder {
public:
    // No file, no recording. A file that cannot be written is reported once on stderr.
    explicit StickRecorder(const std::string& file);
    void Note(double time, float horizontal, float vertical);
    // Closes the file: false when a recording was asked for and not all of it was written (a
    // full disk shows only here, when the last of it goes out).
    bool Finish();

private:
    std::ofstream m_out;
    std::string m_file;
    float m_h = 2, m_v = 2;  // outside the stick's range: the first note is always written
};
