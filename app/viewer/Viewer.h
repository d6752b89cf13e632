#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class World;
class LiveReload;
class ScriptedPlay;
struct DefaultServices;

struct ViewerOptions {
    bool portrait = false;        // a phone-shaped 720x1280 window
    int width = 0, height = 0;    // or this size
    bool debug = false;           // the debug overlay open from the start
    int frames = 0;               // stop after this many frames (0: until closed)
    std::string screenshot;       // PNG written after the last frame
    std::string record;           // input script of the session, in the sim's replay format
    bool printFrameTimes = false; // percentiles at the end
    struct Tap {
        int frame;
        float x, y;  // fractions of the window, from the top left
    };
    std::vector<Tap> taps;
    std::shared_ptr<DefaultServices> services;  // haptics rumble a controller; reviews show a dialog
    LiveReload* reload = nullptr;  // F5 reloads the level from disk
    bool watch = false;            // and so does a saved file
    std::shared_ptr<ScriptedPlay> script;        // input lines played at a fixed frame time, as the sim plays them
    std::string layout;                          // what the last frame drew, as JSON
    std::function<void()> restart;               // the pause menu's Restart: load the playing scene again
};

// True when a window can be opened (a display is there and SDL's video starts).
bool ViewerAvailable(std::string& why);

// Opens the game window on a world that is already set up (services, data, first scene) and
// plays until the window closes or the frame budget runs out. `step` advances the world by one
// frame time. Returns the exit code.
int RunViewer(World& world, const ViewerOptions& options, const std::function<void(float)>& step);

#ifdef __EMSCRIPTEN__
// In a browser the page owns the frame loop: the window opens, the session is set up and its
// frames are handed to the browser's animation frames, and the call returns at once. The world,
// the options and `step` must live as long as the page. nullptr when the window cannot open.
class BrowserViewer {
public:
    virtual ~BrowserViewer() = default;
    virtual std::string Layout() const = 0;   // the last frame's screen layout, as --layout writes it
    virtual void SetHidden(bool hidden) = 0;  // a hidden page runs no frames and no game time
};
BrowserViewer* StartViewerInBrowser(World& world, const ViewerOptions& options, const std::function<void(float)>& step);
#endif
