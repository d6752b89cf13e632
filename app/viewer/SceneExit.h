#pragma once
#include "engine/scene/Ref.h"

class Widget;
class World;

// The way out of a finished match: a press on a button of the victory or defeat screen first
// fades the window to black, and only then clicks the button, whose hook loads the next scene
// (or the same one again). The black holds until that scene begins, which fades in from it.
class SceneExit {
public:
    static constexpr int kFadeFrames = 20;
    static constexpr int kHoldFrames = 240;  // no new scene by then: the black lifts anyway

    // Takes a press on `w`: true when it is a way out of a finished match, now fading.
    bool Begin(World& world, Widget& w);
    // True from the press until the next scene has begun.
    bool Leaving() const { return m_frame >= 0; }
    // One frame on; the button to click now, once, at the end of the fade.
    Widget* Step(bool sceneBegan);
    // How dark the window is, 0 to 1.
    float Darkness() const;

private:
    Ref<Widget> m_button;  // a button, clicked through Widget::Click
    int m_frame = -1;
    bool m_clicked = false;
};
