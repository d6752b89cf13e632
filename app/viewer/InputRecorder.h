#pragma once
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

// Writes the window's input as lines of the sim's input script, so that `sim --input` replays
// the session: the frame time when it changes, the stick when it moves, key presses, clicks.
class InputRecorder {
public:
    bool Open(const std::string& path);  // nothing to do (and true) for an empty path
    void Frame(double t, float dt);
    void Stick(double t, float h, float v);
    void Key(double t, const std::string& k) { Line({{"t", t}, {"key", k}}); }
    void Click(double t, const std::string& target) { Line({{"t", t}, {"click", target}}); }
    void Call(double t, const std::string& call, bool arg) { Line({{"t", t}, {"call", call}, {"arg", arg}}); }
    // A line of an input script the window played (its key, call or click lines).
    void Script(const nlohmann::ordered_json& line) { Line(line); }
    // False when a recording was asked for and not all of it reached the file.
    bool Close();

private:
    void Line(const nlohmann::ordered_json& j);
    std::ofstream m_out;
    float m_h = 0, m_v = 0, m_dt = 0;
};
