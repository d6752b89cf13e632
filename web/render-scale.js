// How many device pixels the game draws for each CSS pixel of its canvas. It starts at the
// device's pixel ratio up to a cap (2: a phone's 3 would draw 2.25 times the pixels of 2, which
// software and small GPUs cannot keep up with), steps down towards 1 while the frames miss the
// display's budget, and steps back up once they have kept it for a while. A raise that makes
// the frames miss again is undone, and the next try waits twice as long, so the scale settles
// instead of swinging. The HUD lays out by the canvas's CSS size: only the sharpness changes.
'use strict';
window.StonewoodRenderScale = function (options) {
  const budget = options.budgetMs || 1000 / 60;
  const deviceRatio = options.deviceRatio; // a function: the ratio can change (another screen, zoom)
  const cap = options.cap;
  const step = 0.25;     // a step down is twice this when the frames take half as long again as they may
  const judged = 30;   // frames a judgement looks at: half a second at 60 Hz
  const settle = 10;   // frames after a change that are not judged (a new canvas, a first frame at its size)
  const firstHoldMs = 3000, longestHoldMs = 60000;

  const ceiling = () => Math.min(deviceRatio(), cap);
  const floor = () => Math.min(1, ceiling()); // never below one device pixel a CSS pixel
  let scale = ceiling();
  let gaps = [];
  let skip = settle;
  let keptSince = null;  // since when the frames have kept the budget at this scale
  let holdMs = firstHoldMs;
  let raisedAt = null;   // when the last raise was made, while it is on trial
  const log = [[0, scale]];

  function percentile(v, p) {
    const s = [...v].sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.floor(p * (s.length - 1)))];
  }

  function change(to, now) {
    scale = Math.round(to * 100) / 100;
    log.push([Math.round(now), scale]);
    gaps = [];
    skip = settle;
    keptSince = null;
    return scale;
  }

  return {
    get value() { return scale; },
    log,
    // Forget the frames so far (the tab was hidden, a finger held the joystick).
    reset() { gaps = []; skip = settle; keptSince = null; },
    // One frame, `gap` milliseconds after the one before, at `now`. Returns the new scale when
    // it changes, else null.
    frame(gap, now) {
      if (skip > 0) { --skip; return null; }
      if (gap > 500) { this.reset(); return null; } // a stall (a hidden tab, a debugger), not the drawing
      gaps.push(gap);
      if (gaps.length < judged) return null;
      const p50 = percentile(gaps, 0.5), p90 = percentile(gaps, 0.9);
      gaps = [];
      const top = ceiling(), bottom = floor();
      if (scale > top) return change(top, now);
      const missing = p50 > budget * 1.15 || p90 > budget * 2;
      if (missing) {
        keptSince = null;
        if (raisedAt !== null && now - raisedAt < 2000) holdMs = Math.min(holdMs * 2, longestHoldMs);
        raisedAt = null;
        const down = p50 > budget * 1.5 ? 2 * step : step;
        return scale > bottom ? change(Math.max(bottom, scale - down), now) : null;
      }
      if (raisedAt !== null && now - raisedAt >= 2000) raisedAt = null; // the raise held
      const kept = p50 <= budget * 1.05 && p90 <= budget * 1.5;
      if (!kept) { keptSince = null; return null; }
      if (keptSince === null) keptSince = now;
      if (scale < top && now - keptSince >= holdMs) {
        raisedAt = now;
        return change(Math.min(top, scale + step), now);
      }
      return null;
    },
  };
};
