#!/usr/bin/env node
// The phone-browser build's figures, in Debian's Chromium with software GL in a Pixel 5's
// context: download size, time to the first frame, frame times at a pixel ratio capped at 2 and
// at 1, the ?fast match against the native sim, and the WebAssembly heap.
//   node bench/web-page.js [build-web] [native stonewood binary]
// (tests/web/run installs the test package it uses: run it, or npm ci in tests/web, first.)
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

process.env.STONEWOOD_WEB_BUILD = path.resolve(process.argv[2] || 'build-web');
const native = path.resolve(process.argv[3] || 'build/stonewood');
const h = require('../tests/web/harness');

const pct = (v, p) => { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * (s.length - 1)))]; };
const median = v => pct(v, 0.5);
const mib = b => (b / 1048576).toFixed(2) + ' MiB';

async function main() {
  const why = h.missing();
  if (why) { console.error(`web-page: ${why}`); process.exit(1); }

  // Download: everything the page fetches.
  let raw = 0, gz = 0;
  for (const f of ['index.html', 'page.css', 'page.js', 'stonewood.js', 'stonewood.wasm', 'stonewood.data']) {
    const body = fs.readFileSync(path.join(h.buildDir, f));
    const z = zlib.gzipSync(body, { level: 9 }).length;
    raw += body.length;
    gz += z;
    console.log(`  ${f.padEnd(15)} ${String(body.length).padStart(9)} B, gzip ${String(z).padStart(9)} B`);
  }
  console.log(`download: ${mib(raw)} raw, ${mib(gz)} gzip`);

  const server = await h.serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await h.launch();
  try {
    // Time to the first frame of 000 from a fresh context (nothing cached), five page opens.
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const context = await h.phone(browser);
      const page = await h.openGame(context, '?level=000', base, 1);
      firsts.push(await page.evaluate(() => window.stonewood.firstFrameAt));
      await context.close();
    }
    console.log(`first frame of 000 after page open: median ${median(firsts).toFixed(0)} ms (${firsts.map(t => t.toFixed(0)).join(', ')})`);

    // Frame times: the autopilot playing 000 for 20 s after 2 s to settle.
    for (const dpr of [2, 1]) {
      const context = await h.phone(browser);
      const page = await h.openGame(context, `?level=000&autopilot&dpr=${dpr}`, base, 5);
      await page.waitForTimeout(2000);
      await page.evaluate(() => { window.stonewood.frameWork.length = 0; window.stonewood.frameGaps.length = 0; });
      await page.waitForTimeout(20000);
      const r = await page.evaluate(() => ({ work: window.stonewood.frameWork, gaps: window.stonewood.frameGaps,
                                             px: [document.getElementById('canvas').width, document.getElementById('canvas').height],
                                             heap: window.stonewood.heapBytes() }));
      console.log(`frames at pixel ratio ${dpr} (${r.px.join('x')}): ${r.gaps.length} frames; frame to frame p50 ${pct(r.gaps, 0.5).toFixed(1)} ms, ` +
                  `p99 ${pct(r.gaps, 0.99).toFixed(1)} ms; the frame's own work p50 ${pct(r.work, 0.5).toFixed(1)} ms, p99 ${pct(r.work, 0.99).toFixed(1)} ms; heap ${mib(r.heap)}`);
      await context.close();
    }

    // The match headless: 600 game seconds of 000 with the autopilot, in the page and native.
    const webMs = [];
    let heap = 0;
    for (let i = 0; i < 5; ++i) {
      const context = await h.phone(browser);
      const page = await context.newPage();
      await page.goto(base + '?fast&autopilot&level=000&seed=1&seconds=600');
      await page.waitForFunction(() => window.stonewood && window.stonewood.exitCode !== null, null, { timeout: 300000 });
      const r = await page.evaluate(() => ({ ms: window.stonewood.simMs, heap: window.stonewood.heapBytes() }));
      webMs.push(r.ms);
      heap = Math.max(heap, r.heap);
      await context.close();
    }
    const nativeMs = [];
    if (fs.existsSync(native)) {
      for (let i = 0; i < 5; ++i) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stonewood-bench-'));
        const t0 = process.hrtime.bigint();
        execFileSync(native, ['sim', '--level', '000', '--seed', '1', '--autopilot', '--seconds', '600', '--data-dir', dir], { stdio: 'ignore' });
        nativeMs.push(Number(process.hrtime.bigint() - t0) / 1e6);
        fs.rmSync(dir, { recursive: true, force: true });
      }
    }
    const w = median(webMs);
    console.log(`?fast 000, autopilot, 600 s: ${w.toFixed(0)} ms in the page (${(600000 / w).toFixed(0)}x real time), median of ${webMs.map(t => t.toFixed(0)).join(', ')}`);
    if (nativeMs.length) {
      const n = median(nativeMs);
      console.log(`  native sim: ${n.toFixed(0)} ms (${(600000 / n).toFixed(0)}x), median of ${nativeMs.map(t => t.toFixed(0)).join(', ')}; the page runs at ${(n / w * 100).toFixed(0)} % of native speed`);
    }
    console.log(`WebAssembly heap after the 600 s match: ${mib(heap)}`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(e => { console.error(e); process.exit(1); });
