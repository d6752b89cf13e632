#pragma once
#include "app/replay/InputScript.h"

class HeldStick;
class PauseState;

// The input hooks of a headless run: joystick lines hold the on-screen stick (in `stick`, which
// must outlive the hooks), key lines press keys, click lines press buttons and toggles. The
// Escape key opens or closes the pause menu, as Esc does in the window: `pause` (which must
// outlive the hooks too), or without one the level's settings panel alone.
InputHooks WidgetInputHooks(HeldStick& stick, PauseState* pause = nullptr);
