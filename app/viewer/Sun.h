#pragma once
#include "engine/core/Vector3.h"

// The world's one directional light: the direction its rays travel. It comes from behind the
// usual camera's left shoulder, so shadows fall away from the viewer and to the left, where
// they read as depth instead of hiding what casts them.
inline Vector3 SunDirection() { return Vector3(-0.4f, -1.0f, 0.55f).normalized(); }
