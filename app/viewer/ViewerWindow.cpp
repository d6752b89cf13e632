/*
 * Brings up SDL, a window with an OpenGL context, ImGui and the renderer, in that order, since
 * each stands on the ones before. Open notes each stage as it succeeds and returns false at the
 * first failure without undoing anything. The destructor reads those notes and takes down just
 * what was started, in reverse.
 */
#include "app/viewer/ViewerWindow.h"

#include "app/viewer/GlApi.h"
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Returns false so that a failing step of Open can report and leave in one statement.
bool WindowFails(const char* what) {
    std::fprintf(stderr, "stonewood: error: %s: %s\n", what, SDL_GetError());
    return false;
}

}  // namespace

bool ViewerWindow::Open(int width, int height, bool vsync) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return WindowFails("cannot start the window");
    m_sdl = true;
#ifdef __EMSCRIPTEN__
    // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    const char* glslVersion = "#version 300 es";
#else
    // SDL reads these attributes when the window and context are created, so they have to be set
    // before the loop below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const char* glslVersion = "#version 330 core";
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Edges smoothed by four samples a pixel where a graphics card has them. A software
    // rasteriser would shade every sample (four times the frame), so there it is left out.
    auto software = [] {
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::string name = r ? r : "";
        return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
               name.find("SwiftShader") != std::string::npos;
    };
    // The sample count is fixed when the window is made, so the second try needs a new window as
    // well as a new context.
    for (int samples : {4, 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        m_window = SDL_CreateWindow("Stonewood", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        // The renderer's name can only be asked of a live context, hence the test after creation.
        // The try without samples is accepted on any renderer.
        if (m_window && (m_gl = SDL_GL_CreateContext(m_window)) && (samples == 0 || !software())) break;
        if (m_gl) SDL_GL_DeleteContext(m_gl);
        // Both pointers are cleared after a rejected try, so a null window after the loop means
        // that neither try worked.
        m_gl = nullptr;
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (!m_window) return WindowFails("cannot open the window with an OpenGL 3.3 context");
    // Applies to the current context, so it has to follow the loop.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    m_imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from saving its panel layout to an ini file.
    io.IniFilename = nullptr;
    // The bold face is preferred and the regular one is the fallback; the loop stops at the first
    // that loads.
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f) && (m_bigFont = io.Fonts->AddFontFromFileTTF(f, 40.0f))) break;
    ImFont* uiFont = m_bigFont ? io.Fonts->AddFontFromFileTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16.0f) : nullptr;
    if (!m_bigFont) m_bigFont = io.Fonts->AddFontDefault();
    // ImGui would otherwise take the first font added, the 40-pixel one, for its panels.
    if (uiFont) io.FontDefault = uiFont;
    ImGui::StyleColorsDark();
    m_imguiSdl = ImGui_ImplSDL2_InitForOpenGL(m_window, m_gl);
    if (!m_imguiSdl) return WindowFails("the interface layer did not start");
    m_imguiGl = ImGui_ImplOpenGL3_Init(glslVersion);
    if (!m_imguiGl) return WindowFails("the interface layer found no usable OpenGL");

    // Set before Init, unlike the other flags, so that a failed start is still shut down.
    m_rendererUp = true;  // Shutdown frees whatever part of Init succeeded
    if (!m_renderer.Init()) {
        std::fprintf(stderr, "stonewood: error: the renderer did not start\n");
        return false;
    }
    return true;
}

ViewerWindow::~ViewerWindow() {
    // The renderer and ImGui's OpenGL side go first, while the context that holds their objects
    // still exists.
    if (m_rendererUp) m_renderer.Shutdown();
    if (m_imguiGl) ImGui_ImplOpenGL3_Shutdown();
    if (m_imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (m_imgui) ImGui::DestroyContext();
    if (m_gl) SDL_GL_DeleteContext(m_gl);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_sdl) SDL_Quit();
}

void ViewerWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(m_window, &width, &height); }

// Drawable pixels per window unit: a window 720 units wide with 1440 pixels gives 2. A width of
// zero gives 1 instead of a division by zero.
float ViewerWindow::PixelScale() const {
    int w, h, winW, winH;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    SDL_GetWindowSize(m_window, &winW, &winH);
    return winW > 0 ? static_cast<float>(w) / static_cast<float>(winW) : 1.0f;
}
