#!/usr/bin/env node
// The phone-browser build's figures, in Debian's Chromium with software GL in a Pixel 5's
// context: download size, time to the first frame, frame times (the page's own rendering scale,
// and fixed at pixel ratios 2 and 1), the ?fast match against the native sim, and the
// WebAssembly heap.
//   node bench/web-page.js [build-web] [native stonewood binary] [part...]
// where the parts are any of size, first, frames, fast (all four unless named).
// (tests/web/run installs the test package it uses: run it, or npm ci in tests/web, first.)
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

process.env.STONEWOOD_WEB_BUILD = path.resolve(process.argv[2] || 'build-web');
const native = path.resolve(process.argv[3] || 'build/stonewood');
const parts = process.argv.slice(4);
const known = ['size', 'first', 'frames', 'fast'];
for (const p of parts)
  if (!known.includes(p)) { console.error(`web-page: no part "${p}" (${known.join(', ')})`); process.exit(2); }
const wanted = p => parts.length === 0 || parts.includes(p);
const h = require('../tests/web/harness');

const pct = (v, p) => { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * (s.length - 1)))]; };
const median = v => pct(v, 0.5);
const mib = b => (b / 1048576).toFixed(2) + ' MiB';
const runs = 5;

// Everything the page fetches, raw and compressed.
function size() {
  let raw = 0, gz = 0;
  for (const f of ['index.html', 'page.css', 'render-scale.js', 'page.js', 'stonewood.js', 'stonewood.wasm', 'stonewood.data']) {
    const body = fs.readFileSync(path.join(h.buildDir, f));
    const z = zlib.gzipSync(body, { level: 9 }).length;
    raw += body.length;
    gz += z;
    console.log(`  ${f.padEnd(16)} ${String(body.length).padStart(9)} B, gzip ${String(z).padStart(9)} B`);
  }
  console.log(`download: ${mib(raw)} raw, ${mib(gz)} gzip`);
}

// Time to the first frame of 000 from a fresh context (nothing cached).
async function first(browser, base) {
  const firsts = [];
  for (let i = 0; i < runs; ++i) {
    const context = await h.phone(browser);
    const page = await h.openGame(context, '?level=000', base, 1);
    firsts.push(await page.evaluate(() => window.stonewood.firstFrameAt));
    await context.close();
  }
  console.log(`first frame of 000 after page open: median ${median(firsts).toFixed(0)} ms (${firsts.map(t => t.toFixed(0)).join(', ')})`);
}

// Frame times: the autopilot playing 000 for 20 s after 2 s to settle; the page's own scale
// first until it has kept one value for 5 s (at most 30 s), and the log shows any change during
// the 20.
async function frames(browser, base) {
  for (const [what, query] of [['the page\'s own scale', ''], ['pixel ratio 2', '&dpr=2'], ['pixel ratio 1', '&dpr=1']]) {
    const context = await h.phone(browser);
    const page = await h.openGame(context, `?level=000&autopilot${query}`, base, 5);
    await page.waitForTimeout(2000);
    if (!query) {
      await page.waitForFunction(() => performance.now() - window.stonewood.scaleLog[window.stonewood.scaleLog.length - 1][0] >= 5000,
                                 null, { timeout: 30000, polling: 250 }).catch(() => {});
    }
    await page.evaluate(() => { window.stonewood.frameWork.length = 0; window.stonewood.frameGaps.length = 0; });
    const from = await page.evaluate(() => performance.now());
    await page.waitForTimeout(20000);
    const r = await page.evaluate(() => ({ work: window.stonewood.frameWork, gaps: window.stonewood.frameGaps,
                                           px: [document.getElementById('canvas').width, document.getElementById('canvas').height],
                                           scale: window.stonewood.renderScale, log: window.stonewood.scaleLog,
                                           heap: window.stonewood.heapBytes() }));
    const changes = r.log.map(([t, s]) => `${s} at ${(t / 1000).toFixed(1)} s`).join(', ');
    const during = r.log.filter(([t]) => t >= from).length;
    console.log(`frames at ${what} (${r.px.join('x')}, scale ${r.scale}): ${r.gaps.length} frames; frame to frame p50 ${pct(r.gaps, 0.5).toFixed(1)} ms, ` +
                `p99 ${pct(r.gaps, 0.99).toFixed(1)} ms; the frame's own work p50 ${pct(r.work, 0.5).toFixed(1)} ms, p99 ${pct(r.work, 0.99).toFixed(1)} ms; heap ${mib(r.heap)}` +
                (changes ? `\n  scale: ${changes} (${during} changes while measured)` : ''));
    await context.close();
  }
}

// The match headless: 600 game seconds of 000 with the autopilot, in the page and native. Both
// print the sim's own real-time factor (--bench: game time over the wall time of the match
// loop); the page's wall time also holds the level's load and the dump. The first match in a
// fresh browser runs partly on the browser's quick first compile; a second match in the same
// page shows the code once it has compiled it fully, and a second visit (the page opened again
// in the same browser) the code as the browser's cache keeps it compiled.
async function fast(browser, base) {
  const web = [], again = [], revisit = [];
  let heap = 0;
  for (let i = 0; i < runs; ++i) {
    const context = await h.phone(browser);
    const page = await context.newPage();
    await page.goto(base + '?fast&bench&autopilot&level=000&seed=1&seconds=600');
    await page.waitForFunction(() => window.stonewood && window.stonewood.exitCode !== null, null, { timeout: 300000 });
    const r = await page.evaluate(() => {
      const s = window.stonewood;
      const out = { ms: s.simMs, factor: s.realTimeFactor, heap: s.heapBytes() };
      s.output.length = 0;
      window.Module.callMain(s.args);
      const line = s.output.map(l => /^bench: real-time factor (\d+)x/.exec(l)).filter(Boolean).pop();
      out.again = line ? Number(line[1]) : null;
      return out;
    });
    web.push(r);
    again.push(r.again);
    await page.waitForTimeout(2500); // the browser writes its compiled code to the cache meanwhile
    await page.goto(base + '?fast&bench&autopilot&level=000&seed=1&seconds=600');
    await page.waitForFunction(() => window.stonewood && window.stonewood.exitCode !== null, null, { timeout: 300000 });
    revisit.push(await page.evaluate(() => window.stonewood.realTimeFactor));
    heap = Math.max(heap, r.heap);
    await context.close();
  }
  const nat = [];
  if (fs.existsSync(native)) {
    for (let i = 0; i < runs; ++i) {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stonewood-bench-'));
      const t0 = process.hrtime.bigint();
      const out = execFileSync(native, ['sim', '--level', '000', '--seed', '1', '--autopilot', '--seconds', '600', '--bench', '--data-dir', dir], { encoding: 'utf8' });
      const ms = Number(process.hrtime.bigint() - t0) / 1e6;
      nat.push({ ms, factor: Number(/^bench: real-time factor (\d+)x/m.exec(out)[1]) });
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  const best = v => Math.max(...v);
  const list = v => v.join(', ');
  const wf = web.map(r => r.factor), wm = web.map(r => r.ms);
  console.log(`?fast 000, autopilot, 600 s, in the page: real-time factor best ${best(wf)}x (${list(wf)}); ` +
              `wall time best ${Math.min(...wm).toFixed(0)} ms (${list(wm.map(t => t.toFixed(0)))})`);
  console.log(`  a second match in the same page: best ${best(again)}x (${list(again)}); ` +
              `a second visit: best ${best(revisit)}x (${list(revisit)})`);
  if (nat.length) {
    const nf = nat.map(r => r.factor), nm = nat.map(r => r.ms);
    console.log(`  native sim: real-time factor best ${best(nf)}x (${list(nf)}); wall time best ${Math.min(...nm).toFixed(0)} ms (${list(nm.map(t => t.toFixed(0)))})`);
    console.log(`  the page at ${(best(wf) / best(nf) * 100).toFixed(0)} % of native speed (best against best; a second match ` +
                `${(best(again) / best(nf) * 100).toFixed(0)} %, a second visit ${(best(revisit) / best(nf) * 100).toFixed(0)} %); ` +
                `wall time ${(Math.min(...nm) / Math.min(...wm) * 100).toFixed(0)} %`);
  }
  console.log(`WebAssembly heap after the 600 s match: ${mib(heap)}`);
}

async function main() {
  const why = h.missing();
  if (why) { console.error(`web-page: ${why}`); process.exit(1); }
  console.log(`load average: ${os.loadavg().map(l => l.toFixed(1)).join(', ')} on ${os.cpus().length} CPUs`);
  if (wanted('size')) size();
  if (!parts.some(p => p !== 'size') && parts.length) return;
  const server = await h.serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await h.launch();
  try {
    if (wanted('first')) await first(browser, base);
    if (wanted('frames')) await frames(browser, base);
    if (wanted('fast')) await fast(browser, base);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`load average: ${os.loadavg().map(l => l.toFixed(1)).join(', ')}`);
}

main().catch(e => { console.error(e); process.exit(1); });
