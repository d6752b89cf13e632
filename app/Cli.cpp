/*
 * Parses the command line with CLI11 and falls back to printing the help text.
 */
#include "app/Cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>

int RunCli(int argc, char** argv) {
    CLI::App app{"Stonewood: a builder-battler. Gather, build, hire, and hold your base."};
    app.set_version_flag("--version", std::string("stonewood ") + STONEWOOD_VERSION);
    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the message; help and version requests give 0, parse errors become 2.
        int rc = app.exit(e);
        return rc == 0 ? 0 : 2;
    }
    std::printf("%s", app.help().c_str());
    return 0;
}
