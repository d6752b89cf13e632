#pragma once
#include <cstddef>
#include <string>

// Reads a whole file that the user or the level data names, without ever blocking or reading
// without end: a named pipe, a terminal, /dev/zero or /dev/urandom in a file's place is refused
// at once (the open does not wait for a writer), and so is a file above `maxBytes`, also one that
// grows past it while being read.
enum class TextFileResult { Read, Missing, NotRegular, TooLarge, Failed };

TextFileResult ReadTextFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why);

// The largest level file (scene, template, build.json, assets.json) the game reads: a scene of the
// most objects a load may make stays well below it.
constexpr size_t kMaxLevelFileBytes = size_t{64} << 20;

// "64 MiB", "1 KiB": a limit as the messages name it.
std::string ByteSizeText(size_t bytes);
