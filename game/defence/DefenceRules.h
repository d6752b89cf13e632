#pragma once

// What the towers and the catapult share: knocked out at 0 health, they count this many seconds
// down and come back at full health.
namespace DefenceRules {
inline constexpr float kRestoreSeconds = 7.0f;
inline constexpr int kFullHealth = 100;
}  // namespace DefenceRules
