#pragma once
// What the game asks of the page around it (web/page.js).

// A buzz of this many milliseconds, where the browser can (the vibration setting is the
// caller's to check).
void BrowserVibrate(int milliseconds);

// The game's own loop has ended (the pause menu's Quit): the page offers to start again.
void BrowserGameEnded();
