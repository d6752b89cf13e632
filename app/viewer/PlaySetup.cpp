/*
 * Copies the play options into a match setup; an empty level becomes "startup", while the scene
 * passes through unchanged.
 */
#include "app/viewer/PlaySetup.h"

#include "app/cli/Cli.h"

MatchSetup PlaySetup(const PlayOptions& o) {
    MatchSetup setup;
    setup.command = "play";
    setup.gameData = o.gameData;
    setup.dataDir = o.dataDir;
    setup.seed = o.seed;
    setup.level = o.level.empty() ? "startup" : o.level;
    setup.scene = o.scene;
    setup.dump = o.dump;
    return setup;
}
