// libFuzzer target: the preferences file as found on disk, read, written back and read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzInputs.h"

namespace {
std::filesystem::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Diag::SetQuiet(true);
    g_dir = fuzzing::ScratchDir("prefs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string problem = fuzzing::PrefsInput(std::string(reinterpret_cast<const char*>(bytes), size), g_dir);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_prefs: %s\n", problem.c_str());
        // Aborting makes libFuzzer record the input as a crash; a normal return would pass
        // unnoticed.
        std::abort();
    }
    return 0;
}
