#pragma once
#include <string>

// Values the option parser takes but the game would run badly or pointlessly with: a frame rate
// of a frame every few seconds or beyond any screen, a run longer than a game week, a negative
// seed (which would wrap around to a huge one), a screenshot with no frame to take it of.
// Returns "" when the command line is fine, else what is refused ("--fps 0.5: ...").
std::string RefuseCommandLine(int argc, char** argv);

// "WIDTHxHEIGHT", each a whole number from 200 to 8192, and nothing else.
bool ParseWindowSize(const std::string& text, int& width, int& height);
// "FRAME,X,Y": a frame from 0 and a point of the window as fractions from 0 to 1, and nothing else.
bool ParseTap(const std::string& text, int& frame, float& x, float& y);

struct PlayOptions;
// The play options the parser takes as text: --size and every --tap (a tap after the last of
// --frames N would never happen). Returns "" or what is refused.
std::string RefusePlayOptions(const PlayOptions& options);
