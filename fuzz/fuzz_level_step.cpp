// libFuzzer target: level files loaded into a world and played for a few hundred frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInputs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Diag::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    fuzzing::LevelStepInput(std::string(reinterpret_cast<const char*>(bytes), size), STONEWOOD_SOURCE_DATA);
    return 0;
}
