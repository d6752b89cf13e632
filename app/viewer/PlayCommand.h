#pragma once

struct PlayOptions;

// `stonewood play`: the game in a window, from the start-up scene or straight into a level.
int PlayInWindow(const PlayOptions& options);
