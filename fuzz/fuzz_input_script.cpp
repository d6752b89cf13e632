// libFuzzer target: input scripts, parsed and played on level 000 as `sim --input` plays them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzInputs.h"

namespace {
// Global because the exit handler, a lambda without captures, must reach it.
std::filesystem::path g_recording;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Diag::SetQuiet(true);
    // The process id keeps fuzzers running side by side from sharing one recording.
    g_recording = std::filesystem::temp_directory_path() / ("stonewood-fuzz-input-" + std::to_string(::getpid()) + ".jsonl");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove(g_recording, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Built from pointer and length, so zero bytes inside the input do not cut it short.
    fuzzing::InputScriptInput(std::string(reinterpret_cast<const char*>(bytes), size), STONEWOOD_SOURCE_DATA, g_recording);
    return 0;
}
