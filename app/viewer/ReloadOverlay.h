#pragma once

class LiveReload;
class ScreenLayout;

// The window's side of live reload: F5 or, with --watch, a saved file reloads the level before
// the next frame; the errors of a refused reload stay on screen until a good one, and a good one
// is confirmed for a moment.
class ReloadOverlay {
public:
    // Before the frame's step. `asked`: F5 was pressed.
    void BeforeFrame(LiveReload* reload, bool asked, bool watch);
    // With the other ImGui windows of the frame, after the HUD: the banner goes below the HUD's
    // top row (the progress bars), and into `layout` as a "reload" item.
    void Draw(const LiveReload* reload, ScreenLayout* layout = nullptr);

private:
    double m_confirmUntil = 0;
};
