/*
 * Hands the game's requests to the page's JavaScript through plain C++ wrappers.
 */
#include "app/viewer/browser/BrowserPage.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, BrowserVibrateJs, (int ms), {
    if (typeof navigator !== "undefined" && navigator.vibrate) navigator.vibrate(ms);
});
// The hook is looked up at call time, and without one nothing happens.
EM_JS(void, BrowserGameEndedJs, (), {
    if (Module.stonewoodEnded) Module.stonewoodEnded();
});
// clang-format on

void BrowserVibrate(int milliseconds) { BrowserVibrateJs(milliseconds); }
void BrowserGameEnded() { BrowserGameEndedJs(); }
