#pragma once

// Rules the player and the enemy leader share.
namespace CharacterRules {
inline constexpr float kHealDelay = 3.0f;  // seconds without a hit before healing
inline constexpr float kHealPerClockSecond = 0.0025f;
inline constexpr float kShieldSeconds = 5.0f;
}  // namespace CharacterRules
