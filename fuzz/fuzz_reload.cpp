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
    g_dir = fuzzing::ScratchDir("reload");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzzing::ReloadInput(std::string(reinterpret_cast<const char*>(bytes), size), g_dir);
    return 0;
}
