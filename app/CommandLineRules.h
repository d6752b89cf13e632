#pragma once
#include <string>

// Values the option parser takes but the game would run badly or pointlessly with: a frame rate
// of a frame every few seconds or beyond any screen, a run longer than a game week, a negative
// seed (which would wrap around to a huge one), a screenshot with no frame to take it of.
// Returns "" when the command line is fine, else what is refused ("--fps 0.5: ...").
std::string RefuseCommandLine(int argc, char** argv);
