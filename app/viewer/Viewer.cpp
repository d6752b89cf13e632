#include "app/viewer/Viewer.h"

#include <SDL.h>
#include "app/viewer/GlApi.h"
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/viewer/browser/BrowserPage.h"
#endif

#include "app/viewer/AudioOut.h"
#include "app/viewer/DebugOverlay.h"
#include "app/viewer/Hud.h"
#include "app/viewer/InputRecorder.h"
#include "app/viewer/PauseMenu.h"
#include "app/viewer/ReloadOverlay.h"
#include "app/viewer/ReviewCard.h"
#include "app/viewer/SceneExit.h"
#include "app/viewer/ScreenLayout.h"
#include "app/viewer/Screenshot.h"
#include "app/viewer/ScriptedPlay.h"
#include "app/viewer/ViewerWindow.h"
#include "app/viewer/WorldView.h"
#include "engine/core/Percentile.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"

namespace {

// Letters and digits become one character, so SDLK_d gives "D"; the listed keys get fixed names
// such as "LeftArrow", and the rest keep SDL's own.
std::string KeyName(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    switch (k) {
        case SDLK_SPACE: return "Space";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_RETURN: return "Return";
        case SDLK_LEFT: return "LeftArrow";
        case SDLK_RIGHT: return "RightArrow";
        case SDLK_UP: return "UpArrow";
        case SDLK_DOWN: return "DownArrow";
        default: return SDL_GetKeyName(k);
    }
}

// The HUD and the panels draw in the drawable's pixels. On a high-density screen (a phone's
// browser, a scaled desktop) SDL's window coordinates are larger units than those: ImGui is told
// to work in pixels too, with its own panels' text scaled up to match.
void ImGuiInPixels(float scale) {
    if (scale == 1.0f) return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(io.DisplaySize.x * scale, io.DisplaySize.y * scale);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    if (io.MousePos.x > -1e30f && io.MousePos.y > -1e30f) io.MousePos = ImVec2(io.MousePos.x * scale, io.MousePos.y * scale);
    io.FontGlobalScale = scale;
}

// One run of the window over a world. Setup takes the sound device, the recording and the
// service callbacks; each Frame reads input, steps the world and draws; Teardown gives back
// what Setup took (the destructor does so too, so an early return leaks nothing).
class ViewerSession {
public:
    ViewerSession(World& world, const ViewerOptions& opt, const std::function<void(float)>& step, ViewerWindow& win)
        : m_world(world), m_opt(opt), m_step(step), m_win(win) {}
    // The service callbacks capture this and Teardown closes the controller, so a copy would close
    // it a second time.
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;
    ~ViewerSession() { Teardown(); }

    void Setup();
    bool Frame();  // false once the window is to close
    void Teardown();
    void PrintFrameTimes() const;
    int exitCode() const { return m_exitCode; }  // 1 once an asked-for file could not be written
    // The next frame's time starts now (after a pause of the frame loop itself).
    void Resync() { m_last = std::chrono::steady_clock::now(); }
    std::string LayoutJson() const { return m_layout.Json(m_width, m_height, m_menu.IsOpen(m_world)); }

private:
    void HandleEvents();
    void HandleKey(SDL_Keycode k);
    void HandleMouseDown(const SDL_MouseButtonEvent& b);
    void HandleFinger(const SDL_TouchFingerEvent& f);
    void Tap(float x, float y, bool secondary, bool canDrag);
    bool Press(float x, float y);  // a press on a HUD button or toggle; false when none is there
    void ReadStick();
    void Advance();
    void Draw();
    void Choose(PauseMenu::Choice choice);
    void ShowMenu(bool open);
    void EndFrame();

    World& m_world;
    const ViewerOptions& m_opt;
    const std::function<void(float)>& m_step;
    ViewerWindow& m_win;

    AudioOut m_audio;
    bool m_haveAudio = false;
    WorldView m_view;
    Hud m_hud;
    DebugOverlay m_debug;
    PauseMenu m_menu;
    ReloadOverlay m_reload;
    ScreenLayout m_layout;
    InputRecorder m_recorder;
    SDL_GameController* m_pad = nullptr;
    // True from Setup to the first Teardown, which makes the destructor's later call do nothing.
    bool m_setUp = false;

    ReviewCard m_review;
    SceneExit m_exit;
    bool m_running = true, m_paused = false, m_screenshotNow = false, m_reloadNow = false;
    bool m_dragging = false;
    SDL_FingerID m_dragFinger = -1;  // the finger on the joystick; -1: the mouse (or none)
    float m_dragX = 0, m_dragY = 0, m_curX = 0, m_curY = 0;
    int m_width = 0, m_height = 0;  // drawable pixels this frame
    std::vector<double> m_frameMs, m_wallMs;  // rendering alone; whole frames (input, step, render, swap)
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    int m_frame = 0;
    float m_fixedDt = 1.0f / 60;
    int m_exitCode = 0;
};

void ViewerSession::Setup() {
    m_setUp = true;
    if (m_opt.script) {
        m_opt.script->UsePause(m_menu.state());
        // A recording of a scripted session holds the script's lines too, stamped with game time
        // as the rest of it (a replay then needs no pause of its own to reach the same state).
        m_opt.script->OnApplied([this](double, const InputEvent& e) {
            if (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Call || e.kind == InputEvent::Kind::Click)
                m_recorder.Script(InputLine(m_world.time(), e));
        });
    }
    m_debug.visible = m_opt.debug;
    std::string noAudio;
    m_haveAudio = m_audio.Open(noAudio);
    if (!m_haveAudio) std::fprintf(stderr, "stonewood: no sound output (%s); playing without sound\n", noAudio.c_str());
    if (!m_recorder.Open(m_opt.record)) {
        std::fprintf(stderr, "stonewood: error: cannot write %s\n", m_opt.record.c_str());
        m_exitCode = 1;
    }
    if (m_opt.services) {
        if (m_opt.services->haptics)
            m_opt.services->haptics->onImpact = [this](HapticImpact strength) {
#ifdef __EMSCRIPTEN__
                BrowserVibrate(strength == HapticImpact::Heavy ? 120 : (strength == HapticImpact::Medium ? 60 : 30));
#endif
                if (!m_pad) return;
                Uint16 power = strength == HapticImpact::Heavy ? 0xC000 : (strength == HapticImpact::Medium ? 0x8000 : 0x4000);
                SDL_GameControllerRumble(m_pad, power, power, strength == HapticImpact::Heavy ? 120 : 60);
            };
        if (m_opt.services->review) m_opt.services->review->onLaunch = [this] { m_review.Ask(m_frame); };
    }
}

void ViewerSession::Teardown() {
    if (!m_setUp) return;
    m_setUp = false;
    // The callbacks point at this session, so they must be gone before it is.
    if (m_opt.services) {
        if (m_opt.services->haptics) m_opt.services->haptics->onImpact = nullptr;
        if (m_opt.services->review) m_opt.services->review->onLaunch = nullptr;
    }
    if (m_haveAudio) m_audio.Close();
    m_haveAudio = false;
    // Closing can still fail and set the exit code, so exitCode() is final only after Teardown.
    if (!m_recorder.Close()) {
        std::fprintf(stderr, "stonewood: error: the recording %s could not be written\n", m_opt.record.c_str());
        m_exitCode = 1;
    }
    if (m_pad) SDL_GameControllerClose(m_pad);
    m_pad = nullptr;
}

bool ViewerSession::Frame() {
    m_win.DrawableSize(m_width, m_height);
    HandleEvents();
    for (auto& tap : m_opt.taps)
        if (tap.frame == m_frame) Tap(tap.x * static_cast<float>(m_width), tap.y * static_cast<float>(m_height), false, false);
    m_reload.BeforeFrame(m_opt.reload, std::exchange(m_reloadNow, false), m_opt.watch);
    // A script's lines come in every frame, paused or not (its clock runs on while the game
    // stands), so that a script may open the menu and later close it again.
    if (m_opt.script) m_opt.script->ApplyDue(m_world, m_fixedDt);
    if (Widget* way = m_exit.Step(m_hud.SceneBegan()); way && way->Click())
        m_recorder.Click(m_world.time(), RefText(way->gameObject(), way));
    // Paused exactly while the menu is open, however it was opened (Esc, the level's Menu
    // button, a script's click or Escape key) and closed (Resume, the panel's own button).
    m_paused = m_menu.IsOpen(m_world);
    ReadStick();
    Advance();
    if (m_opt.script) m_opt.script->EndFrame(m_fixedDt);
    Draw();
    EndFrame();
    return m_running;
}

bool ViewerSession::Press(float x, float y) {
    Widget* w = m_hud.Pick(m_world, x, y, static_cast<float>(m_width), static_cast<float>(m_height), m_view.ViewProj());
    if (!w) return false;
    if (m_exit.Begin(m_world, *w)) return true;  // clicked once the window is dark
    if (w->Click()) m_recorder.Click(m_world.time(), RefText(w->gameObject(), w));
    return true;
}

void ViewerSession::HandleEvents() {
    float pxScale = m_win.PixelScale();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
            case SDL_QUIT: m_running = false; break;
            case SDL_CONTROLLERDEVICEADDED:
                if (!m_pad) m_pad = SDL_GameControllerOpen(e.cdevice.which);
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) HandleKey(e.key.keysym.sym);
                break;
            // A touch screen's fingers come as finger events; the mouse SDL makes of the first
            // one is left to the interface layer.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID) HandleMouseDown(e.button);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                m_curX = static_cast<float>(e.motion.x) * pxScale;
                m_curY = static_cast<float>(e.motion.y) * pxScale;
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && m_dragFinger < 0) m_dragging = false;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: HandleFinger(e.tfinger); break;
            default: break;
        }
    }
}

void ViewerSession::HandleKey(SDL_Keycode k) {
    if (k == SDLK_ESCAPE) ShowMenu(!m_menu.IsOpen(m_world));
    else if (k == SDLK_F1) m_debug.visible = !m_debug.visible;
    else if (k == SDLK_F12) m_screenshotNow = true;
    else if (k == SDLK_F5) m_reloadNow = true;
    // ReadStick also polls these two as held keys; here each new press goes out once as a key
    // event, under the same name live and in the recording.
    if (k == SDLK_a || k == SDLK_d) {
        std::string name = KeyName(k);
        Input::PressKey(name);
        m_recorder.Key(m_world.time(), name);
    }
}

void ViewerSession::HandleMouseDown(const SDL_MouseButtonEvent& b) {
    // A click that ImGui wants for its own windows must not reach the game behind them.
    if (ImGui::GetIO().WantCaptureMouse) return;
    float pxScale = m_win.PixelScale();
    Tap(static_cast<float>(b.x) * pxScale, static_cast<float>(b.y) * pxScale, b.button == SDL_BUTTON_RIGHT, true);
}

// Fingers: the first to land on the lower half holds the joystick until it lifts; any other
// finger, meanwhile, only presses buttons.
void ViewerSession::HandleFinger(const SDL_TouchFingerEvent& f) {
    float x = f.x * static_cast<float>(m_width), y = f.y * static_cast<float>(m_height);
    bool mine = m_dragging && f.fingerId == m_dragFinger;
    if (f.type == SDL_FINGERDOWN) {
        if (ImGui::GetIO().WantCaptureMouse) return;
        bool free = !m_dragging;
        Tap(x, y, false, free);
        if (free && m_dragging) m_dragFinger = f.fingerId;
    } else if (f.type == SDL_FINGERMOTION && mine) {
        m_curX = x;
        m_curY = y;
    } else if (f.type == SDL_FINGERUP && mine) {
        m_dragging = false;
        m_dragFinger = -1;
    }
}

// A press of the window, by mouse or by a --tap: the pause menu, the HUD, the inspector's pick,
// or the start of a joystick drag (a mouse press or a finger only).
void ViewerSession::Tap(float x, float y, bool secondary, bool canDrag) {
    if (m_review.Visible(m_frame)) {
        m_review.Tap(x, y);
        return;
    }
    if (m_menu.IsOpen(m_world)) {
        PauseMenu::Choice choice = m_menu.Hit(x, y);
        if (choice != PauseMenu::Choice::None) Choose(choice);
        else Press(x, y);  // the panel's own toggles and buttons
        return;
    }
    float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    if (m_debug.visible && secondary) {
        m_debug.Select(m_world, x, y, w, h, m_view.ViewProj());
        return;
    }
    if (Press(x, y)) return;
    if (m_debug.visible) m_debug.Select(m_world, x, y, w, h, m_view.ViewProj());
    if (y > h * 0.5f && canDrag) {
        m_dragging = true;
        m_dragFinger = -1;
        m_dragX = m_curX = x;
        m_dragY = m_curY = y;
    }
}

// The joystick: drag, keys, or a controller's left stick.
void ViewerSession::ReadStick() {
    float h = 0, v = 0;
    float radius = static_cast<float>(m_height) * 0.07f;
    float kx = m_curX, ky = m_curY;
    if (m_dragging) {
        float dx = m_curX - m_dragX, dy = m_curY - m_dragY;
        float len = std::sqrt(dx * dx + dy * dy);
        if (len > radius) {
            kx = m_dragX + dx / len * radius;
            ky = m_dragY + dy / len * radius;
        }
        h = std::clamp(dx / radius, -1.0f, 1.0f);
        v = std::clamp(-dy / radius, -1.0f, 1.0f);
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (!ImGui::GetIO().WantCaptureKeyboard) {
        if (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) v += 1;
        if (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) v -= 1;
        if (keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) h += 1;
        if (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]) h -= 1;
    }
    if (m_pad) {
        float px = SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
        float py = SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
        if (std::fabs(px) > 0.2f || std::fabs(py) > 0.2f) {
            h += px;
            v -= py;
        }
    }
    float len = std::sqrt(h * h + v * v);
    if (len > 1) {
        h /= len;
        v /= len;
    }
    m_hud.SetStick(m_dragging, m_dragX, m_dragY, kx, ky);
    if (m_paused) h = v = 0;
    if (auto* js = m_world.FindObjectOfType<Joystick>()) js->SetInput(h, v);
    // A script's held stick wins over this one; the recording notes it when the world gets it.
    if (!m_opt.script || !m_opt.script->holdsStick()) m_recorder.Stick(m_world.time(), h, v);
}

void ViewerSession::Advance() {
    auto now = std::chrono::steady_clock::now();
    double wall = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    if (m_frame > 0) m_wallMs.push_back(wall * 1000.0);
    // A frame budget or a script plays at the headless run's fixed frame time.
    bool fixed = m_opt.frames > 0 || m_opt.script;
    // Free play steps by the wall clock, within the frame times a script may hold (so that a
    // recording of it replays).
    float dt = fixed ? m_fixedDt : std::clamp(static_cast<float>(wall), kMinFrameTime, 1.0f / 3);
    if (!m_paused) {
        if (m_opt.script) {
            m_opt.script->BeforeStep(m_world);
            if (m_opt.script->holdsStick()) m_recorder.Stick(m_world.time(), m_opt.script->stick().horizontal(), m_opt.script->stick().vertical());
            dt = m_fixedDt;
        }
        m_recorder.Frame(m_world.time(), dt);
        m_step(dt);
    }
    if (m_haveAudio) m_audio.Pump(m_world);
}

void ViewerSession::Draw() {
    auto t0 = std::chrono::steady_clock::now();
    m_view.Draw(m_world, m_win.renderer(), m_width, m_height);
    m_debug.DrawWorld(m_world, m_win.renderer());

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiInPixels(m_win.PixelScale());
    ImGui::NewFrame();
    m_layout.Clear();
    m_hud.SetHits(&m_view.hits().numbers());
    m_hud.SetFadeOut(m_exit.Darkness());
    m_hud.Draw(m_world, ImGui::GetBackgroundDrawList(), m_win.bigFont(), static_cast<float>(m_width), static_cast<float>(m_height),
               m_view.ViewProj(), m_menu.IsOpen(m_world) ? &m_menu : nullptr, &m_layout);
    m_debug.DrawPanels(m_world);
    m_review.Draw(ImGui::GetBackgroundDrawList(), m_win.bigFont(), static_cast<float>(m_width), static_cast<float>(m_height), m_frame, &m_layout);
    m_reload.Draw(m_opt.reload, &m_layout);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glFinish();
    m_frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
}

// Opens or closes the pause menu. The level's panel going on or off is part of the game's state,
// so a recording says so, as a call a replay makes in the same frame.
void ViewerSession::ShowMenu(bool open) {
    if (open) m_menu.Open(m_world);
    else m_menu.Close(m_world);
    GameObject* panel = PauseMenu::SettingsPanel(m_world);
    // The recording names the panel by its id, as in "#panel.SetActive" for the id "panel", so one
    // without an id cannot be recorded.
    if (panel && !panel->id.empty()) m_recorder.Call(m_world.time(), "#" + panel->id + ".SetActive", open);
}

// Runs while input is handled, before Frame reads the menu's state, so Resume lets the world step
// in the same frame.
void ViewerSession::Choose(PauseMenu::Choice choice) {
    switch (choice) {
        case PauseMenu::Choice::Resume: ShowMenu(false); break;
        case PauseMenu::Choice::Restart:
            ShowMenu(false);
            if (m_opt.restart) m_opt.restart();
            break;
        case PauseMenu::Choice::Quit: m_running = false; break;
        case PauseMenu::Choice::None: break;
    }
}

void ViewerSession::EndFrame() {
    ++m_frame;
    bool lastFrame = m_opt.frames > 0 && m_frame >= m_opt.frames;
    if (m_screenshotNow || (lastFrame && !m_opt.screenshot.empty())) {
        std::string path = m_screenshotNow ? "stonewood-" + std::to_string(m_frame) + ".png" : m_opt.screenshot;
        std::string err;
        if (!SaveScreenshot(path, m_width, m_height, err)) {
            std::fprintf(stderr, "stonewood: error: %s\n", err.c_str());
            m_exitCode = 1;
        }
        else std::printf("screenshot: %s (%dx%d)\n", path.c_str(), m_width, m_height);
        m_screenshotNow = false;
    }
    if (lastFrame) m_running = false;
    if (!m_running && !m_opt.layout.empty()) {
        std::string err;
        if (!m_layout.Write(m_opt.layout, m_width, m_height, m_menu.IsOpen(m_world), err)) {
            std::fprintf(stderr, "stonewood: error: %s\n", err.c_str());
            m_exitCode = 1;
        }
    }
    m_win.Swap();
}

void ViewerSession::PrintFrameTimes() const {
    // A run with a frame budget prints its times unasked.
    if (!m_opt.printFrameTimes && m_opt.frames <= 0) return;
    std::printf("frames %zu, render time ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", m_frameMs.size(), Percentile(m_frameMs, 0.5),
                Percentile(m_frameMs, 0.9), Percentile(m_frameMs, 0.99), Percentile(m_frameMs, 1.0));
    if (m_wallMs.empty()) return;
    double p50 = Percentile(m_wallMs, 0.5);
    // The first frame has no whole-frame time, so 99 samples stand for 100 frames.
    std::printf("frames %zu, whole frame ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f  (%.0f fps at p50)\n", m_wallMs.size() + 1, p50,
                Percentile(m_wallMs, 0.9), Percentile(m_wallMs, 0.99), Percentile(m_wallMs, 1.0), p50 > 0 ? 1000.0 / p50 : 0.0);
}

}  // namespace

bool ViewerAvailable(std::string& why) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        why = "no display (DISPLAY is not set)";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
namespace {

class BrowserSession : public BrowserViewer {
public:
    BrowserSession(World& world, const ViewerOptions& opt, const std::function<void(float)>& step) : m_session(world, opt, step, m_win) {}
    bool Open(int width, int height) {
        if (!m_win.Open(width, height, true)) return false;
        m_session.Setup();
        // The browser's animation frames pace the loop (0: at the display's rate).
        emscripten_set_main_loop_arg(&BrowserSession::Tick, this, 0, 0);
        return true;
    }
    std::string Layout() const override { return m_session.LayoutJson(); }
    void SetHidden(bool hidden) override {
        if (hidden == m_hidden || m_ended) return;
        m_hidden = hidden;
        if (hidden) {
            emscripten_pause_main_loop();
        } else {
            m_session.Resync();  // the time away is not game time
            emscripten_resume_main_loop();
        }
    }

private:
    static void Tick(void* self) {
        auto* me = static_cast<BrowserSession*>(self);
        if (me->m_session.Frame()) return;
        me->m_ended = true;
        emscripten_cancel_main_loop();
        me->m_session.Teardown();
        BrowserGameEnded();
    }

    ViewerWindow m_win;  // before the session, which draws through it
    ViewerSession m_session;
    bool m_hidden = false, m_ended = false;
};

}  // namespace

BrowserViewer* StartViewerInBrowser(World& world, const ViewerOptions& opt, const std::function<void(float)>& step) {
    auto* viewer = new BrowserSession(world, opt, step);  // lives as long as the page
    if (viewer->Open(opt.width > 0 ? opt.width : 720, opt.height > 0 ? opt.height : 1280)) return viewer;
    delete viewer;
    return nullptr;
}
#endif

int RunViewer(World& world, const ViewerOptions& opt, const std::function<void(float)>& step) {
    ViewerWindow win;
    // Each size falls back on its own: portrait with only a height of 900 given opens 720 by 900.
    int width = opt.width > 0 ? opt.width : (opt.portrait ? 720 : 1280);
    int height = opt.height > 0 ? opt.height : (opt.portrait ? 1280 : 720);
    if (!win.Open(width, height, opt.frames <= 0)) return 1;
    // Declared after win, so it is destroyed first and its references stay valid to the end.
    ViewerSession session(world, opt, step, win);
    session.Setup();
    while (session.Frame()) {
    }
    session.PrintFrameTimes();
    // Called by hand, since the destructor would run only after the exit code had been read.
    session.Teardown();
    return session.exitCode();
}
