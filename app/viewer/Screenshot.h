#pragma once
#include <string>

// Reads the current GL back buffer and writes it as a PNG. Returns false with a message on failure.
bool SaveScreenshot(const std::string& path, int width, int height, std::string& error);
