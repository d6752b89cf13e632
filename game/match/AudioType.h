#pragma once
#include "engine/reflect/Enum.h"

// Which setting an audio source obeys.
enum class AudioType : int {
    Music = 0,
    AudioEffect = 1,
};
STONEWOOD_ENUM(AudioType, {"Music", 0}, {"AudioEffect", 1})
