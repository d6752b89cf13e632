#pragma once
#include "app/match/MatchSession.h"

struct PlayOptions;

// How `play` sets up its match, in the window and in the browser's page alike: the start-up
// scene unless a level is named.
MatchSetup PlaySetup(const PlayOptions& o);
