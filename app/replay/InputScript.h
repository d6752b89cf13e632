#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reflect/Arg.h"

class World;
class GameObject;
class Component;

// An input script for headless runs: JSON lines, each at a time `t` in seconds.
//   {"t": 1.5, "joystick": [0, 1]}                    holds the stick until the next joystick line
//   {"t": 3, "key": "A"}                              a key press
//   {"t": 4, "call": "#match:ScoreManager.StartGame"} a hook-style call (optional "arg")
//   {"t": 5, "click": "#next:Button"}                 a click on a button (or a toggle)
//   {"t": 0, "dt": 0.0166667}                         the frame time from then on, 0.0001 to 1 (recordings)
// Blank lines and lines starting with // are skipped.
// The shortest frame a run may step: that of --fps 10000.
constexpr float kMinFrameTime = 1e-4f;
// The largest input script read: an hour of recorded input stays well below it.
constexpr size_t kMaxInputScriptBytes = size_t{64} << 20;

struct InputEvent {
    enum class Kind { Joystick, Key, Call, Click, FrameTime };
    double t = 0;
    int line = 0;
    Kind kind = Kind::Key;
    float x = 0, y = 0;  // joystick; x is the frame time of a FrameTime line
    std::string text;    // key name, call or click target
    Arg arg;             // call argument
    bool hasArg = false;
};

struct InputScript {
    std::string file;
    std::vector<InputEvent> events;  // by time; lines with the same time keep their order

    // Returns the error lines ("FILE:LINE: ..."); empty when every line is good.
    std::vector<std::string> Parse(const std::string& text, const std::string& fileName);
    // Reads the file (a regular file of at most kMaxInputScriptBytes) and parses it.
    std::vector<std::string> Read(const std::string& path);
};

// The script line that replays `e` at time `t` (a recording's line; joystick lines as well).
nlohmann::ordered_json InputLine(double t, const InputEvent& e);

// Where the joystick, key and click lines act (WidgetInputHooks gives those of the on-screen
// joystick, the key state and the widgets). Each returns "" or an error text; a line whose hook
// is missing is an error.
struct InputHooks {
    std::function<std::string(World&, float horizontal, float vertical)> joystick;
    std::function<std::string(World&, const std::string& key)> key;
    std::function<std::string(World&, GameObject*, Component*)> click;
};

// Calls "#id:Type.Method" or "#id.Method" on the live scene, through the registry only.
// Returns "" or why it could not.
std::string CallByText(World& world, const std::string& text, const Arg& arg, bool hasArg);

// Applies one event to the world. Returns "" or why it could not.
std::string ApplyInput(World& world, const InputEvent& e, const InputHooks& hooks);
