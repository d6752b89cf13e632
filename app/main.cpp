/*
 * Sets the window player where it is built in, then runs the command line.
 */
#include "app/Cli.h"

#ifdef STONEWOOD_HAS_VIEWER
#include "app/viewer/PlayCommand.h"
#endif

int main(int argc, char** argv) {
#ifdef STONEWOOD_HAS_VIEWER
    PlayHandler() = PlayInWindow;
#endif
    return RunCli(argc, argv);
}
