// The game in a phone's browser: Debian's Chromium with software GL, in a Pixel 5's shape and
// touch screen, against the build in build-web (make web).
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const h = require('./harness');

let server, browser, base;
before(async () => {
  server = await h.serve();
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await h.launch();
  fs.mkdirSync(h.artefacts, { recursive: true });
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Distinct colours in a screenshot, counted by the page itself (it decodes PNG).
async function colours(page) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async data => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, png);
}

async function waitForScene(page, name) {
  await page.waitForFunction(n => { try { return JSON.parse(window.stonewood.dump()).scene === n; } catch (e) { return false; } },
                             name, { timeout: 60000, polling: 250 });
}

async function waitFrames(page, more) {
  const now = await page.evaluate(() => window.stonewood.frames);
  await page.waitForFunction(n => window.stonewood.frames >= n, now + more, { timeout: 60000 });
}

function playerPosition(state) {
  const player = h.findObject(state, 'Player');
  assert.ok(player, 'the dump has the Player');
  return player.position;
}

// Rectangles of the screen layout that must stay apart and on screen.
function layoutProblems(layout) {
  const boxes = layout.items.filter(i => ['hud', 'card', 'panel', 'menu'].includes(i.kind));
  const problems = [];
  const name = b => `${b.kind} "${b.text.split('\n')[0]}"`;
  for (const b of boxes) {
    const [x, y, w, hgt] = b.rect;
    if (x < -0.5 || y < -0.5 || x + w > layout.width + 0.5 || y + hgt > layout.height + 0.5)
      problems.push(`${name(b)} leaves the ${layout.width}x${layout.height} screen: ${b.rect.join(', ')}`);
  }
  for (let i = 0; i < boxes.length; ++i)
    for (let j = i + 1; j < boxes.length; ++j) {
      const [ax, ay, aw, ah] = boxes[i].rect, [bx, by, bw, bh] = boxes[j].rect;
      const ox = Math.min(ax + aw, bx + bw) - Math.max(ax, bx), oy = Math.min(ay + ah, by + bh) - Math.max(ay, by);
      if (ox > 0.5 && oy > 0.5) problems.push(`${name(boxes[i])} overlaps ${name(boxes[j])}`);
    }
  return problems;
}

test('the page starts at the start-up scene, goes on to 000, draws, walks by touch and lays out again when turned', async () => {
  const context = await h.phone(browser);
  // The buzzes the game asks of the browser.
  await context.addInitScript(() => {
    window.buzzes = [];
    navigator.vibrate = ms => { window.buzzes.push(ms); return true; };
  });
  const page = await h.openGame(context, '', base);
  await waitForScene(page, '000');
  await waitFrames(page, 30);
  assert.ok(await colours(page) > 50, 'the canvas shows a picture, not a blank');
  await page.screenshot({ path: path.join(h.artefacts, 'portrait.png') });

  // The canvas fills the phone's screen, drawn at one to two device pixels a CSS pixel, at the
  // scale the page tells (it follows the frame times).
  const canvasSize = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { css: [c.clientWidth, c.clientHeight], px: [c.width, c.height], view: [innerWidth, innerHeight], ratio: devicePixelRatio,
             scale: window.stonewood.renderScale };
  });
  const size = await canvasSize();
  assert.equal(size.ratio, 2.75);
  assert.deepEqual(size.css, size.view);
  assert.ok(size.scale >= 1 && size.scale <= 2, `render scale ${size.scale}`);
  assert.deepEqual(size.px, size.view.map(v => Math.floor(v * size.scale)));
  // SwiftShader draws here: the canvas's context has no multisampling, which a software
  // rasteriser would pay for on every sample.
  assert.deepEqual(await page.evaluate(() => [window.stonewood.antialias,
                                              document.getElementById('canvas').getContext('webgl2').getContextAttributes().antialias]),
                   [false, false]);

  // Three seconds of a finger dragged up from the lower half; a second finger taps the upper
  // half meanwhile, which neither ends the drag nor starts another.
  const from = playerPosition(await h.dump(page));
  const cdp = await context.newCDPSession(page);
  const finger = (x, y, id = 0) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger(196, 700)] });
  const steps = 30;
  for (let i = 1; i <= steps; ++i) {
    const points = [finger(196, 700 - Math.min(i, 5) * 12)];
    if (i === 10 || i === 11) points.push(finger(300, 200, 1));
    const type = i === 10 ? 'touchStart' : 'touchMove';
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    if (i === 11) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [finger(196, 640)] });
    await page.waitForTimeout(100);
  }
  const held = playerPosition(await h.dump(page));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const moved = Math.hypot(held[0] - from[0], held[2] - from[2]);
  assert.ok(moved > 3, `the player walked ${moved.toFixed(2)} m in three seconds of dragging`);
  // What the walk gathered buzzed the phone (vibration is on at first).
  const pack = h.findObject(await h.dump(page), 'Player').components.find(c => c.type === 'BackPack').fields;
  if (pack.stones + pack.woods + pack.golds > 0) assert.ok(await page.evaluate(() => window.buzzes.length) > 0, 'gathering vibrates');
  await waitFrames(page, 10);
  const still = playerPosition(await h.dump(page));
  await waitFrames(page, 20);
  const after = playerPosition(await h.dump(page));
  assert.ok(Math.hypot(after[0] - still[0], after[2] - still[2]) < 0.05, 'the player stops once the finger lifts');

  // Turned to landscape: the canvas and the HUD follow.
  await page.setViewportSize({ width: 851, height: 393 });
  await waitFrames(page, 30);
  const layout = JSON.parse(await page.evaluate(() => window.stonewood.layout()));
  const turned = await canvasSize();
  assert.deepEqual(turned.css, turned.view);
  assert.deepEqual([layout.width, layout.height], turned.px);
  assert.ok(layout.width > layout.height);
  assert.deepEqual(layoutProblems(layout), []);
  await page.screenshot({ path: path.join(h.artefacts, 'landscape.png') });
  assert.equal(await page.evaluate(() => scrollX + scrollY), 0, 'the page never scrolls');
  await context.close();
});

test('a hidden tab plays no game time; a failure inside the game is caught there, as on the desktop', async () => {
  const context = await h.phone(browser);
  const page = await h.openGame(context, '?level=000', base, 10);
  // The input lines' parser throws on bad JSON and the game catches it, with the library's
  // words: exceptions work in the browser (WebAssembly's own), and the game goes on.
  const bad = line => page.evaluate(l => window.Module.ccall('stonewood_input', 'string', ['string'], [l]), line);
  assert.match(await bad('{"t": 0, "key": '), /not a JSON object/);
  assert.match(await bad('{"t": 0, "t": 1}'), /duplicate key/);
  await waitFrames(page, 5);
  const hide = hidden => page.evaluate(hd => {
    Object.defineProperty(document, 'hidden', { value: hd, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  const hiddenAt = (await h.dump(page)).time;
  await page.waitForTimeout(1000);
  assert.equal((await h.dump(page)).time, hiddenAt);
  await hide(false);
  await waitFrames(page, 10);
  assert.ok((await h.dump(page)).time > hiddenAt, 'game time goes on once the tab is shown again');
  await context.close();
});

// The native sim of the same match, for comparison.
function nativeMatch(args) {
  const native = process.env.STONEWOOD_NATIVE;
  if (!native || !fs.existsSync(native)) return null;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stonewood-web-'));
  const dumpFile = path.join(dir, 'dump.json');
  const out = execFileSync(native, ['sim', ...args, '--data-dir', path.join(dir, 'user'), '--dump', dumpFile], { encoding: 'utf8' });
  const dump = fs.readFileSync(dumpFile, 'utf8');
  fs.rmSync(dir, { recursive: true, force: true });
  return { out, dump };
}

function outcomeLine(text) {
  const m = /^outcome: (\w+) at ([0-9.]+) s$/m.exec(text);
  assert.ok(m, `an outcome line in:\n${text}`);
  return { outcome: m[1], at: Number(m[2]) };
}

test('?fast plays the autopilot match of 000 as the native sim does; reloads keep the level it stored and the settings', async () => {
  const context = await h.phone(browser);
  const page = await context.newPage();
  await page.goto(base + '?fast&autopilot&level=000&seed=1');
  await page.waitForFunction(() => window.stonewood && window.stonewood.exitCode !== null, null, { timeout: 120000 });
  const web = await page.evaluate(() => ({ out: window.stonewood.output.join('\n'), dump: window.stonewood.dump(), code: window.stonewood.exitCode }));
  assert.equal(web.code, 0);
  const webOutcome = outcomeLine(web.out);
  assert.equal(webOutcome.outcome, 'won');
  const webState = JSON.parse(web.dump);
  assert.equal(webState.scene, '000');

  // The same match as the native sim's. Their dumps are not byte for byte the same: a few
  // rotations differ in their last printed digit, from the two C libraries' sin and cos.
  const native = nativeMatch(['--level', '000', '--seed', '1', '--autopilot', '--until-outcome']);
  if (native) {
    const nativeOutcome = outcomeLine(native.out);
    assert.equal(nativeOutcome.outcome, webOutcome.outcome);
    assert.ok(Math.abs(nativeOutcome.at - webOutcome.at) <= nativeOutcome.at * 0.01,
              `won at ${webOutcome.at} s in the browser, ${nativeOutcome.at} s native`);
    const nativeState = JSON.parse(native.dump);
    assert.equal(webState.frame, nativeState.frame);
    assert.equal(webState.objects.length, nativeState.objects.length);
  }

  // The won level stored its successor; the start-up scene of a fresh page goes there.
  await page.evaluate(() => window.stonewood.persist());
  const reload = async (url = '') => {
    await page.goto(base + url);
    await page.waitForFunction(() => window.stonewood && window.stonewood.frames > 0, null, { timeout: 60000 });
    await waitForScene(page, '001');
  };
  await reload();
  // The event log kept the won match's lines too.
  const events = await page.evaluate(() => window.Module.FS.readFile('/user/events.jsonl', { encoding: 'utf8' }));
  assert.ok(events.includes('"call":"progression","status":"complete","name":"000"'), 'the event log survives the reload');

  // The pause menu, opened by a tap on the HUD's Menu button; vibration switched off in it.
  await reload('?level=001');
  await waitFrames(page, 10);
  const menu = JSON.parse(await page.evaluate(() => window.stonewood.layout())).items.find(i => i.kind === 'hud' && i.text === 'Menu');
  assert.ok(menu, 'the HUD has a Menu button');
  const scale = await page.evaluate(() => document.getElementById('canvas').width / innerWidth);
  await page.touchscreen.tap((menu.rect[0] + menu.rect[2] / 2) / scale, (menu.rect[1] + menu.rect[3] / 2) / scale);
  await page.waitForFunction(() => JSON.parse(window.stonewood.layout()).paused, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.stonewood.input({ click: '#ui.settings.vibration:Toggle' })), '');
  // Resumed (Escape, as a key line); the game writes its settings back as it plays.
  const menuBox = JSON.parse(await page.evaluate(() => window.stonewood.layout())).items.find(i => i.kind === 'menu');
  assert.ok(menuBox && menuBox.text.includes('Resume'), 'the menu shows its choices');
  assert.equal(await page.evaluate(() => window.stonewood.input({ key: 'Escape' })), '');
  await page.waitForFunction(() => !JSON.parse(window.stonewood.layout()).paused, null, { timeout: 20000 });
  const vibration = async () => {
    const state = await h.dump(page);
    for (const o of state.objects)
      for (const c of o.components) if (c.type === 'SettingsManager') return c.fields._vibration;
    return undefined;
  };
  await page.waitForFunction(() => JSON.parse(window.stonewood.dump()).objects.some(o =>
    o.components.some(c => c.type === 'SettingsManager' && c.fields._vibration === false)), null, { timeout: 30000 });
  await page.evaluate(() => window.stonewood.persist());

  await reload();
  await waitFrames(page, 10);
  assert.equal(await vibration(), false, 'vibration stays off after a reload');
  await context.close();
});

test('a bad address says what is wrong instead of starting', async () => {
  const context = await h.phone(browser);
  const page = await context.newPage();
  for (const [url, says] of [['?seed=abc', '?seed=abc: expected a whole number'],
                             ['?dpr=0', '?dpr=0: expected a pixel ratio above 0'],
                             ['?level=999', 'no scene "999"'],
                             ['?fast&level=nope', 'no scene "nope"']]) {
    await page.goto(base + url);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { timeout: 60000 });
    const notice = await page.evaluate(() => document.getElementById('notice').textContent);
    assert.ok(notice.includes(says), `${url}: "${notice}"`);
  }
  await context.close();
});
