// What the browser tests share: a static server for the build on 127.0.0.1, Debian's Chromium
// with software GL, and a phone context.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium, devices } = require('playwright-core');

const buildDir = path.resolve(process.env.STONEWOOD_WEB_BUILD || path.join(__dirname, '..', '..', 'build-web'));
const artefacts = path.resolve(process.env.STONEWOOD_WEB_ARTEFACTS || path.join(buildDir, 'test-artefacts'));
const chromiumPath = process.env.STONEWOOD_CHROMIUM || '/usr/bin/chromium';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// Why the tests cannot run here, or null.
function missing() {
  if (!fs.existsSync(path.join(buildDir, 'stonewood.wasm'))) return `no web build in ${buildDir} (make web builds it)`;
  if (!fs.existsSync(chromiumPath)) return `no Chromium at ${chromiumPath} (Debian's chromium package)`;
  return null;
}

// As web/serve serves: every file revalidated by its time (a rebuilt game is picked up at the
// next load, an unchanged one comes from the browser's cache, with its compiled code).
function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(buildDir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(buildDir + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404).end(); return; }
      const modified = new Date(Math.floor(st.mtimeMs / 1000) * 1000);
      const headers = { 'Cache-Control': 'no-cache', 'Last-Modified': modified.toUTCString() };
      const since = Date.parse(req.headers['if-modified-since'] || '');
      if (!Number.isNaN(since) && since >= modified.getTime()) { res.writeHead(304, headers).end(); return; }
      fs.readFile(file, (err2, body) => {
        if (err2) { res.writeHead(404).end(); return; }
        res.writeHead(200, { ...headers, 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(body);
      });
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function launch() {
  return chromium.launch({
    executablePath: chromiumPath,
    args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', ...(process.env.STONEWOOD_CHROMIUM_FLAGS ? process.env.STONEWOOD_CHROMIUM_FLAGS.split(' ') : [])],
  });
}

function phone(browser, extra = {}) {
  return browser.newContext({ ...devices['Pixel 5'], ...extra });
}

// Opens the page and waits until the game has drawn `frames` frames.
async function openGame(context, url, base, frames = 5) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(String(e)));
  await page.goto(base + url);
  await page.waitForFunction(n => window.stonewood && (window.stonewood.frames >= n || window.stonewood.exitCode > 0),
                             frames, { timeout: 60000 });
  const failed = await page.evaluate(() => window.stonewood.exitCode > 0 ? window.stonewood.errors.join('\n') : null);
  if (failed) throw new Error(`the game did not start: ${failed}`);
  if (errors.length) throw new Error(`page errors: ${errors.join('\n')}`);
  return page;
}

async function dump(page) {
  return JSON.parse(await page.evaluate(() => window.stonewood.dump()));
}

function findObject(state, pathName) {
  return state.objects.find(o => o.path === pathName);
}

module.exports = { buildDir, artefacts, missing, serve, launch, phone, openGame, dump, findObject };
