#pragma once

// The stonewood command line: subcommands play, sim, validate, schema. Returns the exit code:
// 0 success, 1 runtime failure, 2 bad input.
int RunCli(int argc, char** argv);
