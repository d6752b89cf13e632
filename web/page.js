// The page around the game: reads the address's parameters, mounts the browser's storage under
// the game's user data folder, shows the download, starts the game and keeps it behaving as a
// phone game should (sound after the first touch, a pause while the tab is hidden, the
// preferences and the event log saved as they change). Tests and designers read the game
// through window.stonewood.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const loading = document.getElementById('loading');
  const barFill = document.getElementById('bar-fill');
  const statusLine = document.getElementById('status');
  const notice = document.getElementById('notice');

  function showNotice(text, onTap) {
    notice.textContent = text;
    notice.hidden = false;
    if (onTap) notice.addEventListener('pointerup', onTap, { once: true });
  }

  // The address's parameters become the game's command line. Each is checked here first, so
  // that a mistyped address says what is wrong instead of passing anything on.
  const problems = [];
  function param(name, pattern, what) {
    const v = params.get(name);
    if (v === null) return null;
    if (!pattern.test(v)) { problems.push(`?${name}=${v}: expected ${what}`); return null; }
    return v;
  }
  const level = param('level', /^[A-Za-z0-9_-]{1,64}$/, 'a level name such as 001');
  const seed = param('seed', /^[0-9]{1,19}$/, 'a whole number such as 3');
  const seconds = param('seconds', /^[0-9]{1,6}(\.[0-9]+)?$/, 'game seconds such as 600');
  let dpr = param('dpr', /^[0-9](\.[0-9]+)?$/, 'a pixel ratio such as 1 or 2');
  if (dpr !== null && !(Number(dpr) > 0)) { problems.push(`?dpr=${dpr}: expected a pixel ratio above 0, such as 1 or 2`); dpr = null; }
  const autopilot = params.has('autopilot');
  const fast = params.has('fast');
  const bench = params.has('bench');

  const userDir = '/user';
  const fastDump = '/tmp/stonewood-dump.json';
  let args;
  if (fast) {
    // The match headless, as fast as it goes, exactly as `stonewood sim` plays it (and, as it
    // does, keeping what the match changes in the preferences: a won level's next one).
    args = ['sim', '--game-data', '/game', '--data-dir', userDir, '--level', level || '000', '--seed', seed || '1',
            '--dump', fastDump];
    if (autopilot) args.push('--autopilot');
    if (bench) args.push('--bench');
    args.push(...(seconds ? ['--seconds', seconds] : ['--until-outcome']));
  } else {
    args = ['play', '--game-data', '/game', '--data-dir', userDir];
    if (level) args.push('--level', level);
    if (seed) args.push('--seed', seed);
    if (autopilot) args.push('--autopilot');
  }

  // What the page tells tests and designers.
  const api = window.stonewood = {
    args,
    fast,
    exitCode: null,   // once main has returned (in play mode: the game has started)
    frames: 0,        // frames drawn
    frameWork: [],    // milliseconds of each frame's work (input, step, draw, GL finished)
    frameGaps: [],    // milliseconds between frames
    firstFrameAt: null, // performance.now() of the first frame
    output: [],       // the game's printed lines
    errors: [],       // and its error lines
    simMs: null,      // ?fast: the run's wall time (loading the level, the match, the dump)
    realTimeFactor: null, // ?fast&bench: game seconds per wall second of the match alone, as sim --bench prints it
    dump() {
      if (fast) {
        try { return Module.FS.readFile(fastDump, { encoding: 'utf8' }); } catch (e) { return ''; }
      }
      return Module.UTF8ToString(Module._stonewood_dump());
    },
    layout() { return fast ? '' : Module.UTF8ToString(Module._stonewood_layout()); },
    // Input lines played at once, as `sim --input` reads them (a line without "t" gets t 0):
    // input({click: '#ui.settings.vibration:Toggle'}). Returns '' or the errors.
    input(...lines) {
      if (fast) return 'no game is playing (?fast)';
      const text = lines.map(l => JSON.stringify({ t: 0, ...(typeof l === 'string' ? JSON.parse(l) : l) })).join('\n');
      return Module.ccall('stonewood_input', 'string', ['string'], [text]);
    },
    heapBytes() { return Module.HEAP8 ? Module.HEAP8.length : 0; },
    renderScale: null, // device pixels drawn a CSS pixel, now
    antialias: null,   // whether the canvas has four samples a pixel (not on a software rasteriser)
    scaleLog: [],      // [page time in ms, scale] at the start and at every change
    persist,
  };

  // Preferences and the event log: the game writes them to its user data folder, an IndexedDB
  // file system here, which is copied to the browser's storage as it changes.
  // One copy at a time; a request during a copy makes one more after it. The promise is kept
  // once what the game had written when it was asked is in the browser's storage.
  let syncing = null, again = null;
  function persist() {
    if (!Module.FS || !storageReady) return Promise.resolve();
    if (syncing) {
      if (!again) again = syncing.then(() => { again = null; return persist(); });
      return again;
    }
    syncing = new Promise(resolve => Module.FS.syncfs(false, err => {
      if (err) console.warn('stonewood: the preferences could not be saved in the browser:', err);
      syncing = null;
      resolve();
    }));
    return syncing;
  }
  let storageReady = false;
  function mountStorage() {
    const FS = Module.FS;
    FS.mkdir(userDir);
    try {
      FS.mount(FS.filesystems.IDBFS, {}, userDir);
    } catch (e) {
      console.warn('stonewood: no browser storage; the preferences last until the page closes');
      return;
    }
    Module.addRunDependency('storage');
    FS.syncfs(true, err => {
      // Without the browser's storage (some private modes) the preferences last as long as the page.
      if (err) console.warn('stonewood: no browser storage; the preferences last until the page closes:', err);
      storageReady = !err;
      Module.removeRunDependency('storage');
    });
  }

  // Both downloads together, by their bytes, up to 95 % (the rest is the start).
  const parts = {};
  function downloaded(name, got, total) {
    parts[name] = { got, total };
    let g = 0, t = 0;
    for (const p of Object.values(parts)) { g += p.got; t += p.total; }
    if (t > 0) setProgress(g / t * 0.95, 'Loading');
  }

  function setProgress(fraction, text) {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    barFill.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
    if (text) statusLine.textContent = text;
  }

  // The canvas's WebGL 2 context, made here rather than by SDL, so that the page chooses the
  // antialiasing: four samples a pixel on a graphics chip, none on a software rasteriser, which
  // would shade every sample. The window makes the same choice on the desktop by the renderer's
  // name, but a browser hides that name from the game, and a canvas keeps its first context for
  // good, so the game could not try again without.
  function makeContext(canvas) {
    let software = false;
    try {
      const probe = document.createElement('canvas').getContext('webgl2');
      if (probe) {
        const info = probe.getExtension('WEBGL_debug_renderer_info');
        software = /SwiftShader|llvmpipe|softpipe/i.test(String(probe.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : probe.RENDERER)));
        const lose = probe.getExtension('WEBGL_lose_context');
        if (lose) lose.loseContext();
      }
    } catch (e) {
      // No probe: the chip's defaults.
    }
    api.antialias = !software;
    return canvas.getContext('webgl2', { alpha: false, depth: true, stencil: false, antialias: !software,
                                         premultipliedAlpha: true, preserveDrawingBuffer: false }) || undefined;
  }

  function start() {
    if (problems.length) {
      showNotice(problems.join('\n'));
      return;
    }
    setProgress(1, fast ? 'Playing the match' : 'Starting');
    if (!fast) Module.preinitializedWebGLContext = makeContext(Module.canvas);
    // One frame for the bar to show, then the game (a ?fast match holds the page until it ends).
    requestAnimationFrame(() => setTimeout(() => {
      const t0 = performance.now();
      const rc = Module.callMain(args);
      api.exitCode = rc === undefined ? 0 : rc;
      if (fast && api.exitCode !== 0) {
        loading.classList.add('done');
        showNotice(api.errors.join('\n') || 'The match could not run.');
      } else if (fast) {
        api.simMs = performance.now() - t0;
        const factor = api.output.map(l => /^bench: real-time factor (\d+)x/.exec(l)).filter(Boolean).pop();
        if (factor) api.realTimeFactor = Number(factor[1]);
        persist();
        loading.classList.add('done');
        const outcome = api.output.filter(l => l.startsWith('outcome:')).pop() || '';
        const speed = api.realTimeFactor ? `, the match at ${api.realTimeFactor}x real time` : '';
        showNotice(`${outcome || 'The match is over.'}\n${(api.simMs / 1000).toFixed(2)} s in the browser${speed}`);
      } else if (api.exitCode !== 0) {
        loading.classList.add('done');
        showNotice(api.errors.join('\n') || 'The game could not start.');
      }
    }, 0));
  }

  // The rendering resolution: ?dpr=N holds it at the device's ratio up to N; without it, it
  // follows the frame times between the ratio capped at 2 and 1 (render-scale.js).
  const scaler = dpr || fast ? null : window.StonewoodRenderScale({
    cap: 2, deviceRatio: () => (typeof devicePixelRatio === 'number' && devicePixelRatio > 0 ? devicePixelRatio : 1),
  });
  api.renderScale = scaler ? scaler.value : Math.min(devicePixelRatio || 1, dpr ? Number(dpr) : 2);
  if (scaler) api.scaleLog = scaler.log;
  // A finger on the screen may hold the joystick, whose centre is in the canvas's pixels: the
  // scale waits until every finger has lifted.
  let fingers = 0;
  for (const type of ['touchstart', 'touchend', 'touchcancel'])
    window.addEventListener(type, e => { fingers = e.touches.length; if (scaler && fingers) scaler.reset(); }, { capture: true, passive: true });

  const Module = window.Module = {
    canvas: document.getElementById('canvas'),
    // Read by emscripten_get_device_pixel_ratio (library.js), which SDL asks on every resize.
    stonewoodPixelRatioCap: scaler ? scaler.value : (dpr ? Number(dpr) : 2),
    print(line) { api.output.push(line); console.log(line); },
    printErr(line) { api.errors.push(line); console.warn(line); },
    // The file packager tells of the data's download as "Downloading data... (got/total)".
    setStatus(text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) downloaded('data', Number(m[1]), Number(m[2]));
    },
    // The module, compiled while it downloads, with its bytes counted on the way.
    instantiateWasm(imports, receive) {
      fetch('stonewood.wasm', { credentials: 'same-origin' }).then(response => {
        if (!response.ok) throw new Error(`stonewood.wasm: ${response.status} ${response.statusText}`);
        const total = Number(response.headers.get('Content-Length')) || 0;
        let got = 0;
        const counted = response.body.pipeThrough(new TransformStream({
          transform(chunk, out) { got += chunk.length; downloaded('wasm', got, total); out.enqueue(chunk); },
        }));
        return WebAssembly.instantiateStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }), imports);
      }).then(result => receive(result.instance, result.module), err => {
        loading.classList.add('done');
        showNotice(`The game could not load.\n${err}`);
      });
      return {};
    },
    preRun: [mountStorage],
    onRuntimeInitialized: start,
    // Every frame of the browser's loop, timed.
    preMainLoop() { frameStart = performance.now(); },
    postMainLoop() {
      const now = performance.now();
      api.frameWork.push(now - frameStart);
      if (lastFrameEnd !== null) {
        const gap = now - lastFrameEnd;
        api.frameGaps.push(gap);
        const to = scaler && !fingers ? scaler.frame(gap, now) : null;
        if (to !== null) {
          // SDL sizes the canvas again on a resize, at the ratio library.js gives it.
          Module.stonewoodPixelRatioCap = api.renderScale = to;
          window.dispatchEvent(new Event('resize'));
        }
      }
      lastFrameEnd = now;
      if (++api.frames === 1) {
        api.firstFrameAt = now;
        loading.classList.add('done');
      }
    },
    stonewoodEnded() {
      persist();
      showNotice('Thanks for playing.\nTap to play again.', () => location.reload());
    },
  };
  let frameStart = 0, lastFrameEnd = null;

  // Sound may start only after the player touches the page.
  function wakeSound() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  for (const type of ['pointerdown', 'touchstart', 'keydown'])
    window.addEventListener(type, wakeSound, { capture: true, passive: true });

  // A hidden tab plays no game time and no sound; it comes back where it was.
  document.addEventListener('visibilitychange', () => {
    if (fast || api.exitCode !== 0) return;
    Module._stonewood_set_hidden(document.hidden ? 1 : 0);
    if (scaler) scaler.reset();
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx) document.hidden ? ctx.suspend() : wakeSound();
    if (document.hidden) persist();
  });
  window.addEventListener('pagehide', persist);
  setInterval(persist, 2000);

  // No long-press menu, no pinch or double-tap zoom, no dragging of the page.
  for (const type of ['contextmenu', 'gesturestart', 'dblclick', 'selectstart', 'dragstart'])
    document.addEventListener(type, e => e.preventDefault());
  document.addEventListener('touchmove', e => { if (e.touches.length > 1) e.preventDefault(); }, { passive: false });
})();
