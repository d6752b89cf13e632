#pragma once
#include <SDL.h>

#include <string>

#include "app/viewer/Renderer.h"

struct ImFont;

// The window and everything drawn through it: SDL's video, the window, its OpenGL 3.3 context,
// ImGui with its SDL and OpenGL back ends and fonts, and the renderer. Open makes them in that
// order; the destructor frees whatever was made, in reverse, so a failure at any step leaves
// nothing behind.
class ViewerWindow {
public:
    ViewerWindow() = default;
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;
    ~ViewerWindow();

    // False with a line on stderr when a step fails.
    bool Open(int width, int height, bool vsync);

    SDL_Window* window() const { return m_window; }
    Renderer& renderer() { return m_renderer; }
    ImFont* bigFont() const { return m_bigFont; }  // world labels and the HUD, scaled per use
    // The drawable size in pixels, and pixels per window coordinate (above 1 on high-DPI screens).
    void DrawableSize(int& width, int& height) const;
    float PixelScale() const;
    void Swap() { SDL_GL_SwapWindow(m_window); }

private:
    bool m_sdl = false;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_gl = nullptr;
    bool m_imgui = false, m_imguiSdl = false, m_imguiGl = false, m_rendererUp = false;
    ImFont* m_bigFont = nullptr;
    Renderer m_renderer;
};
