/*
 * Picks the browser or window player in builds that have a viewer, then hands the arguments to the
 * command line.
 */
#include "app/cli/Cli.h"

#if defined(STONEWOOD_HAS_VIEWER) && defined(__EMSCRIPTEN__)
#include "app/viewer/browser/BrowserPlay.h"
#elif defined(STONEWOOD_HAS_VIEWER)
#include "app/viewer/PlayCommand.h"
#endif

int main(int argc, char** argv) {
#if defined(STONEWOOD_HAS_VIEWER) && defined(__EMSCRIPTEN__)
    PlayHandler() = PlayInBrowser;
#elif defined(STONEWOOD_HAS_VIEWER)
    PlayHandler() = PlayInWindow;
#endif
    return RunCli(argc, argv);
}
