#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/support/RunProcess.h"

// The game window under a virtual display (Xvfb), for tests of what it shows and does.
// Empty when a window can be made here; otherwise why not (a reason for GTEST_SKIP).
std::string WhyNoWindow();

// `stonewood play ARGS...` under xvfb-run, with a silent sound driver.
ProcessResult PlayUnderXvfb(std::vector<std::string> args, const std::string& audioDriver = "dummy",
                            std::map<std::string, std::string> env = {});
