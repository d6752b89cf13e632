#include "app/viewer/Viewer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/viewer/AudioOut.h"
#include "app/viewer/DebugOverlay.h"
#include "app/viewer/Hud.h"
#include "app/viewer/Renderer.h"
#include "app/viewer/Screenshot.h"
#include "app/viewer/WorldView.h"
#include "engine/core/Format.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/scene/World.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace {

// Appends the session's input as lines of the sim's input script.
class Recorder {
public:
    bool Open(const std::string& path) {
        if (path.empty()) return true;
        m_out.open(path);
        return static_cast<bool>(m_out);
    }
    void Frame(double t, float dt) {
        if (dt == m_dt) return;
        m_dt = dt;
        Line({{"t", t}, {"dt", dt}});
    }
    void Stick(double t, float h, float v) {
        if (h == m_h && v == m_v) return;
        m_h = h;
        m_v = v;
        Line({{"t", t}, {"joystick", {h, v}}});
    }
    void Key(double t, const std::string& k) { Line({{"t", t}, {"key", k}}); }
    void Click(double t, const std::string& target) { Line({{"t", t}, {"click", target}}); }
    // False when a recording was asked for and not all of it reached the file.
    bool Close() {
        if (!m_out.is_open()) return true;
        m_out.close();
        return static_cast<bool>(m_out);
    }

private:
    void Line(const nlohmann::ordered_json& j) {
        if (m_out) m_out << j.dump() << "\n";
    }
    std::ofstream m_out;
    float m_h = 0, m_v = 0, m_dt = 0;
};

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

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::clamp(p * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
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

int RunViewer(World& world, const ViewerOptions& opt, const std::function<void(float)>& step) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "stonewood: error: cannot start the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    int w0 = opt.portrait ? 720 : 1280, h0 = opt.portrait ? 1280 : 720;
    SDL_Window* window = SDL_CreateWindow("Stonewood", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w0, h0,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "stonewood: error: cannot open the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        std::fprintf(stderr, "stonewood: error: no OpenGL 3.3 context: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        return 1;
    }
    SDL_GL_SetSwapInterval(opt.frames > 0 ? 0 : 1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ImFont* font = nullptr;
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f) && (font = io.Fonts->AddFontFromFileTTF(f, 40.0f))) break;
    ImFont* uiFont = font ? io.Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16.0f) : nullptr;
    if (!font) font = io.Fonts->AddFontDefault();
    if (uiFont) io.FontDefault = uiFont;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");

    Renderer renderer;
    if (!renderer.Init()) {
        std::fprintf(stderr, "stonewood: error: the renderer did not start\n");
        return 1;
    }
    AudioOut audio;
    std::string noAudio;
    bool haveAudio = audio.Open(noAudio);
    if (!haveAudio) std::fprintf(stderr, "stonewood: no sound output (%s); playing without sound\n", noAudio.c_str());
    WorldView view;
    Hud hud;
    DebugOverlay debug;
    Recorder recorder;
    int rc = 0;  // 1 once an asked-for file (recording, screenshot) could not be written
    if (!recorder.Open(opt.record)) {
        std::fprintf(stderr, "stonewood: error: cannot write %s\n", opt.record.c_str());
        rc = 1;
    }
    SDL_GameController* pad = nullptr;
    bool reviewDialog = false;
    int stars = 5;
    if (opt.services) {
        if (opt.services->haptics)
            opt.services->haptics->onImpact = [&pad](HapticImpact strength) {
                if (!pad) return;
                Uint16 power = strength == HapticImpact::Heavy ? 0xC000 : (strength == HapticImpact::Medium ? 0x8000 : 0x4000);
                SDL_GameControllerRumble(pad, power, power, strength == HapticImpact::Heavy ? 120 : 60);
            };
        if (opt.services->review) opt.services->review->onLaunch = [&reviewDialog] { reviewDialog = true; };
    }

    bool running = true, paused = false, screenshotNow = false;
    bool dragging = false;
    float dragX = 0, dragY = 0, curX = 0, curY = 0;
    std::vector<double> frameMs, wallMs;  // rendering alone; whole frames (input, step, render, swap)
    auto last = std::chrono::steady_clock::now();
    int frame = 0;
    while (running) {
        int width, height;
        SDL_GL_GetDrawableSize(window, &width, &height);
        int winW, winH;
        SDL_GetWindowSize(window, &winW, &winH);
        float pxScale = winW > 0 ? static_cast<float>(width) / static_cast<float>(winW) : 1.0f;

        // A press on a button or toggle of the HUD; false when none is there.
        auto press = [&](float x, float y) {
            Widget* w = hud.Pick(world, x, y, static_cast<float>(width), static_cast<float>(height), view.ViewProj());
            if (!w) return false;
            bool taken = false;
            if (auto* b = dynamic_cast<Button*>(w)) taken = b->Click();
            else if (auto* t = dynamic_cast<Toggle*>(w)) taken = t->Click();
            if (taken) recorder.Click(world.time(), RefText(w->gameObject(), w));
            return true;
        };
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_CONTROLLERDEVICEADDED:
                    if (!pad) pad = SDL_GameControllerOpen(e.cdevice.which);
                    break;
                case SDL_KEYDOWN: {
                    if (e.key.repeat) break;
                    SDL_Keycode k = e.key.keysym.sym;
                    if (k == SDLK_ESCAPE) paused = !paused;
                    else if (k == SDLK_F1) debug.visible = !debug.visible;
                    else if (k == SDLK_F12) screenshotNow = true;
                    if (k == SDLK_a || k == SDLK_d) {
                        std::string name = KeyName(k);
                        Input::PressKey(name);
                        recorder.Key(world.time(), name);
                    }
                    break;
                }
                case SDL_MOUSEBUTTONDOWN: {
                    if (io.WantCaptureMouse || paused) break;
                    float x = static_cast<float>(e.button.x) * pxScale, y = static_cast<float>(e.button.y) * pxScale;
                    if (debug.visible && e.button.button == SDL_BUTTON_RIGHT) {
                        debug.Select(world, x, y, static_cast<float>(width), static_cast<float>(height), view.ViewProj());
                        break;
                    }
                    if (press(x, y)) break;
                    if (debug.visible) debug.Select(world, x, y, static_cast<float>(width), static_cast<float>(height), view.ViewProj());
                    if (y > static_cast<float>(height) * 0.5f) {
                        dragging = true;
                        dragX = curX = x;
                        dragY = curY = y;
                    }
                    break;
                }
                case SDL_MOUSEMOTION:
                    curX = static_cast<float>(e.motion.x) * pxScale;
                    curY = static_cast<float>(e.motion.y) * pxScale;
                    break;
                case SDL_MOUSEBUTTONUP: dragging = false; break;
                default: break;
            }
        }

        for (auto& tap : opt.taps) {
            if (tap.frame != frame) continue;
            float x = tap.x * static_cast<float>(width), y = tap.y * static_cast<float>(height);
            press(x, y);
        }

        // The joystick: drag, keys, or a controller's left stick.
        float h = 0, v = 0;
        float radius = static_cast<float>(height) * 0.07f;
        float kx = curX, ky = curY;
        if (dragging) {
            float dx = curX - dragX, dy = curY - dragY;
            float len = std::sqrt(dx * dx + dy * dy);
            if (len > radius) {
                kx = dragX + dx / len * radius;
                ky = dragY + dy / len * radius;
            }
            h = std::clamp(dx / radius, -1.0f, 1.0f);
            v = std::clamp(-dy / radius, -1.0f, 1.0f);
        }
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        if (!io.WantCaptureKeyboard) {
            if (keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) v += 1;
            if (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]) v -= 1;
            if (keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) h += 1;
            if (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]) h -= 1;
        }
        if (pad) {
            float px = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
            float py = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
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
        hud.SetStick(dragging, dragX, dragY, kx, ky);
        if (paused) h = v = 0;
        if (auto* js = world.FindObjectOfType<Joystick>()) js->SetInput(h, v);
        recorder.Stick(world.time(), h, v);

        auto now = std::chrono::steady_clock::now();
        double wall = std::chrono::duration<double>(now - last).count();
        last = now;
        if (frame > 0) wallMs.push_back(wall * 1000.0);
        float dt = opt.frames > 0 ? 1.0f / 60 : std::min(static_cast<float>(wall), 1.0f / 3);
        if (!paused) {
            recorder.Frame(world.time(), dt);
            step(dt);
        }
        if (haveAudio) audio.Pump(world);

        auto t0 = std::chrono::steady_clock::now();
        view.Draw(world, renderer, width, height);
        debug.DrawWorld(world, renderer);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        hud.Draw(world, ImGui::GetBackgroundDrawList(), font, static_cast<float>(width), static_cast<float>(height), view.ViewProj());
        debug.DrawPanels(world);
        if (paused) {
            ImGui::SetNextWindowPos(ImVec2(static_cast<float>(winW) / 2, static_cast<float>(winH) / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
            ImGui::Begin("Paused", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
            if (ImGui::Button("Resume", ImVec2(200, 0))) paused = false;
            if (ImGui::Button("Settings", ImVec2(200, 0))) {
                // The level's own settings screen: the first button whose object is named like one.
                for (auto* b : world.FindObjectsOfType<Button>(true))
                    if (b->gameObject()->name.find("Settings") != std::string::npos) {
                        b->Click();
                        break;
                    }
                paused = false;
            }
            if (ImGui::Button("Quit", ImVec2(200, 0))) running = false;
            ImGui::End();
        }
        if (reviewDialog) {
            ImGui::SetNextWindowPos(ImVec2(static_cast<float>(winW) / 2, static_cast<float>(winH) / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
            ImGui::Begin("Enjoying Stonewood?", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
            ImGui::TextUnformatted("Tap a star to rate the game.");
            for (int i = 1; i <= 5; ++i) {
                if (i > 1) ImGui::SameLine();
                if (ImGui::Button((std::string(i <= stars ? "*" : "o") + "##star" + std::to_string(i)).c_str(), ImVec2(36, 36))) stars = i;
            }
            if (ImGui::Button("Submit", ImVec2(120, 0))) reviewDialog = false;
            ImGui::SameLine();
            if (ImGui::Button("Not now", ImVec2(120, 0))) reviewDialog = false;
            ImGui::End();
        }
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glFinish();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() + 0.0);

        ++frame;
        bool last_ = opt.frames > 0 && frame >= opt.frames;
        if (screenshotNow || (last_ && !opt.screenshot.empty())) {
            std::string path = opt.screenshot;
            if (screenshotNow) path = "stonewood-" + std::to_string(frame) + ".png";
            std::string err;
            if (!SaveScreenshot(path, width, height, err)) {
                std::fprintf(stderr, "stonewood: error: %s\n", err.c_str());
                rc = 1;
            } else std::printf("screenshot: %s (%dx%d)\n", path.c_str(), width, height);
            screenshotNow = false;
        }
        SDL_GL_SwapWindow(window);
        if (last_) running = false;
    }

    if (opt.printFrameTimes || opt.frames > 0) {
        std::printf("frames %zu, render time ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", frameMs.size(), Percentile(frameMs, 0.5),
                    Percentile(frameMs, 0.9), Percentile(frameMs, 0.99), Percentile(frameMs, 1.0));
        if (!wallMs.empty()) {
            double p50 = Percentile(wallMs, 0.5);
            std::printf("frames %zu, whole frame ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f  (%.0f fps at p50)\n", wallMs.size() + 1, p50,
                        Percentile(wallMs, 0.9), Percentile(wallMs, 0.99), Percentile(wallMs, 1.0), p50 > 0 ? 1000.0 / p50 : 0.0);
        }
    }
    if (opt.services) {
        if (opt.services->haptics) opt.services->haptics->onImpact = nullptr;
        if (opt.services->review) opt.services->review->onLaunch = nullptr;
    }
    if (haveAudio) audio.Close();
    if (pad) SDL_GameControllerClose(pad);
    renderer.Shutdown();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (!recorder.Close()) {
        std::fprintf(stderr, "stonewood: error: the recording %s could not be written\n", opt.record.c_str());
        rc = 1;
    }
    return rc;
}
