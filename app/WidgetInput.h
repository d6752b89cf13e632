#pragma once
#include "app/InputScript.h"

class HeldStick;

// The input hooks of a headless run: joystick lines hold the on-screen stick (in `stick`, which
// must outlive the hooks), key lines press keys, click lines press buttons and toggles.
InputHooks WidgetInputHooks(HeldStick& stick);
