#pragma once

struct PlayOptions;

// `stonewood play` in a browser: sets the game up as the window does, hands its frames to the
// page's animation frames and returns at once (the page keeps the game). The page reads the
// game through the functions its source exports: stonewood_dump, stonewood_layout,
// stonewood_input, stonewood_set_hidden.
int PlayInBrowser(const PlayOptions& options);
