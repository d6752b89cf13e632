// libFuzzer target: a level's file saved while it runs, and the live reload that follows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzInputs.h"

namespace {
std::filesystem::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Diag::SetQuiet(true);
    g_dir = std::filesystem::temp_directory_path() / ("stonewood-fuzz-reload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzzing::ReloadInput(std::string(reinterpret_cast<const char*>(bytes), size), g_dir);
    return 0;
}
