#pragma once

// The engine's systems in the order a world creates them, and so the order in which each phase
// of a frame (fixed step, navigation, end of frame, scene loaded) visits them. Gaps leave room
// for a system that must sit between two.
enum class SystemOrder : int {
    Audio = 60,
    Input = 70,       // end of frame: forgets this frame's key presses
    Services = 80,    // end of frame: answers the store review's operations that are due
    Physics = 100,    // fixed steps and their trigger notifications
    Navigation = 200,  // agents move after the scheduled work
    Prefs = 300,      // end of frame: written last, after everything else the frame changed
};

// Places right beside a system, for one that must run just before or just after it.
constexpr SystemOrder JustBefore(SystemOrder s) { return static_cast<SystemOrder>(static_cast<int>(s) - 1); }
constexpr SystemOrder JustAfter(SystemOrder s) { return static_cast<SystemOrder>(static_cast<int>(s) + 1); }
