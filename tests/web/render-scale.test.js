// The page's rendering resolution (web/render-scale.js) against made-up frame times: no browser.
'use strict';
const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');

global.window = {};
require(path.join(__dirname, '..', '..', 'web', 'render-scale.js'));
const Scale = window.StonewoodRenderScale;

// Plays frames `gap` ms apart for `ms` ms from `t`; returns the time after and the changes.
function play(s, t, ms, gap) {
  const changes = [];
  for (const end = t + ms; t < end; t += gap) {
    const to = s.frame(gap, t);
    if (to !== null) changes.push(to);
  }
  return { t, changes };
}

test('slow frames step the scale down to one device pixel a CSS pixel, never below', () => {
  for (const [ratio, start] of [[2.75, 2], [2, 2], [1.5, 1.5], [1, 1], [0.75, 0.75]]) {
    const s = Scale({ cap: 2, deviceRatio: () => ratio });
    assert.equal(s.value, start, `ratio ${ratio}`);
    const r = play(s, 0, 30000, 40);
    assert.equal(s.value, Math.min(1, ratio), `ratio ${ratio}`);
    assert.ok(r.changes.every(c => c >= Math.min(1, ratio)));
  }
});

// Plays frames `gap` ms apart from `t` until the scale changes; returns the time after.
function untilChange(s, t, gap) {
  for (let n = 0; n < 1000; ++n, t += gap)
    if (s.frame(gap, t) !== null) return t + gap;
  assert.fail(`no change in 1,000 frames ${gap} ms apart`);
}

test('kept frames raise it again after a hold; a raise that misses is undone and waits twice as long', () => {
  const s = Scale({ cap: 2, deviceRatio: () => 2.75 });
  let t = untilChange(s, 0, 22);  // missing a little: one step of a quarter
  assert.equal(s.value, 1.75);
  t = untilChange(s, t, 40);      // missing by far: a step of a half
  assert.equal(s.value, 1.25);
  const low = s.value;
  // At 60 frames a second nothing changes for the first hold (3 s), then one step up.
  let r = play(s, t, 2500, 1000 / 60);
  assert.equal(s.value, low);
  r = play(s, r.t, 2000, 1000 / 60);
  assert.equal(s.value, low + 0.25);
  // Missing again at once: back down, and the next raise waits 6 s instead of 3.
  t = untilChange(s, r.t, 22);
  assert.equal(s.value, low);
  r = play(s, t, 5000, 1000 / 60);
  assert.equal(s.value, low, 'no raise before the longer hold');
  r = play(s, r.t, 2500, 1000 / 60);
  assert.equal(s.value, low + 0.25);
  // A raise that holds: the scale climbs on to the cap and stays there.
  r = play(s, r.t, 60000, 1000 / 60);
  assert.equal(s.value, 2);
});

test('a stall is not a slow frame, and frames at a steady 60 a second keep the cap', () => {
  const s = Scale({ cap: 2, deviceRatio: () => 3 });
  let r = play(s, 0, 10000, 1000 / 60);
  assert.equal(s.value, 2);
  assert.equal(s.frame(4000, r.t + 4000), null, 'a hidden tab coming back');
  r = play(s, r.t + 4000, 10000, 1000 / 60);
  assert.equal(s.value, 2);
  assert.deepEqual(s.log, [[0, 2]]);
});
