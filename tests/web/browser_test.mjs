// The browser build played as a phone would: headless Chromium (Debian's, through puppeteer-core) loads
// the page from a server on 127.0.0.1, real touch events steer and tap, the test build's state query
// (platform/query.h) says what happened, and a reload must find the save kept in IndexedDB.
//
//   node browser_test.mjs --build BUILD_WEB_TEST --modules NODE_MODULES [--out FOLDER]
//
// Prints what it measured (time to the first frame, frame rate in a stage) and one "N passed, N failed"
// line; exits 1 when a check failed.

import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
if (!args.build || !args.modules) {
  console.error('usage: browser_test.mjs --build FOLDER --modules NODE_MODULES [--out FOLDER]');
  process.exit(2);
}
if (!fs.existsSync(path.join(args.build, 'blastgrid.html'))) {
  console.error(`${args.build}/blastgrid.html is missing: scripts/web.sh build --test makes it`);
  process.exit(1);
}
const require = createRequire(path.join(path.resolve(args.modules), 'index.js'));
const puppeteer = require('puppeteer-core');
const out = path.resolve(args.out || path.join(args.build, 'browser-test'));
fs.mkdirSync(out, { recursive: true });

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- A static server for the build folder, on the loopback address only ---------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
const requested = [];
const root = path.resolve(args.build);
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
  requested.push(name);
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/blastgrid.html`;

// ---- The browser: software WebGL 2, a phone's screen ------------------------------------------------

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'blastgrid-chromium-'));
const browserArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
                     '--no-first-run', '--no-default-browser-check'];
// Chromium refuses to run as root inside its sandbox.
if (process.getuid && process.getuid() === 0) browserArgs.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args: browserArgs,
  userDataDir: profile, protocolTimeout: 120000,
});
const phone = { viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Mobile Safari/537.36' };

async function openPage() {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') console.log(`console: ${m.text()}`); });
  await page.emulate(phone);
  // A desktop Chromium has no vibration motor: the page's navigator.vibrate records each pulse instead.
  await page.evaluateOnNewDocument(() => {
    window.vibrations = [];
    Object.defineProperty(Navigator.prototype, 'vibrate', {
      configurable: true, value: (pattern) => { window.vibrations.push(pattern); return true; } });
  });
  return page;
}
const vibrations = (page) => page.evaluate(() => window.vibrations.slice());

async function waitFirstFrame(page) {
  await page.waitForFunction('window.Module && Module.firstFrameMs > 0', { timeout: 120000, polling: 100 });
  return page.evaluate('Module.firstFrameMs');
}

const query = (page, what) =>
  page.evaluate((w) => Module.ccall('blastgrid_query', 'string', ['string'], [w]), what);
const state = async (page) => JSON.parse(await query(page, 'state'));
const count = async (page, tag) => Number(await query(page, `count ${tag}`));

async function waitState(page, test, ms) {
  const end = Date.now() + ms;
  let s = await state(page);
  while (!test(s) && Date.now() < end) {
    await sleep(100);
    s = await state(page);
  }
  return s;
}

// Touches go through the DevTools protocol's Input.dispatchTouchEvent: the browser turns them into the
// same touchstart/touchmove/touchend a phone delivers. Positions are on the game's 720 x 1280 reference
// screen with y up from the bottom, as the game's own timelines give them.
async function toucher(page) {
  const cdp = await page.createCDPSession();
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const at = (x, y) => [{ x: box.x + (x / 720) * box.w, y: box.y + (1 - y / 1280) * box.h, id: 1 }];
  return {
    down: (x, y) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(x, y) }),
    move: (x, y) => cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x, y) }),
    up: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    // A press the game sees in one frame and its release in a later one, however slowly frames come:
    // on SwiftShader a frame can outlast a quick tap.
    async tap(x, y) {
      await this.down(x, y);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await sleep(30);
      await this.up();
    },
  };
}

// Frames the page draws per second over a while: the game's loop runs once per animation frame.
const frameRate = (page, ms) => page.evaluate((span) => new Promise((done) => {
  let frames = 0;
  const start = performance.now();
  const tick = (now) => {
    frames++;
    if (now - start < span) requestAnimationFrame(tick);
    else done((frames - 1) * 1000 / (now - start));
  };
  requestAnimationFrame(tick);
}), ms);

async function waitSaved(page, before) {
  await page.waitForFunction((n) => Module.savesPersisted > n && !Module.persistPending(),
                             { timeout: 20000, polling: 50 }, before);
}

try {
  // -- Without WebGL 2 the page says so, and does not even fetch the game.
  {
    const page = await openPage();
    await page.evaluateOnNewDocument(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    });
    requested.length = 0;
    await page.goto(url, { waitUntil: 'load' });
    const shown = await page.evaluate(() => ({
      problem: !document.getElementById('problem').hidden,
      text: document.getElementById('problem-text').textContent,
      loading: !document.getElementById('loading').hidden,
    }));
    check(shown.problem && /WebGL 2/.test(shown.text) && !shown.loading,
          'without WebGL 2 the page explains what is missing', shown.text.slice(0, 60));
    check(!requested.includes('blastgrid.js') && !requested.includes('blastgrid.wasm'),
          'without WebGL 2 the game is not downloaded');
    await page.screenshot({ path: path.join(out, 'no-webgl2.png') });
    await page.close();
  }

  // -- A phone opens the page: loading bar, then the hub.
  const page = await openPage();
  const opened = Date.now();
  await page.goto(url);
  const barShown = await page.evaluate(() => !document.getElementById('loading').hidden);
  const firstFrame = await waitFirstFrame(page);
  console.log(`measured: first frame ${Math.round(firstFrame)} ms after the page started ` +
              `(${Date.now() - opened} ms after navigation began)`);
  check(barShown, 'the loading screen shows while the data loads');
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight,
             loading: !document.getElementById('loading').hidden };
  });
  check(layout.cssW === 360 && layout.cssH === 640 && layout.w === 720 && layout.h === 1280 && !layout.loading,
        'the canvas fills the portrait screen at the device pixel ratio', JSON.stringify(layout));
  let s = await waitState(page, (v) => v.GameStateIndex === 'Play', 20000);
  check(s.GameTypeIndex === 'World' && s.GameStateIndex === 'Play' && s.Music === true,
        'a fresh page starts in the hub with a fresh save', `${s.GameTypeIndex}/${s.GameStateIndex}`);
  await sleep(1500);
  await page.screenshot({ path: path.join(out, 'hub.png') });

  const touch = await toucher(page);

  // -- The gear, the music toggle and OK: closing the panel saves.
  const savesBefore = await page.evaluate('Module.savesPersisted');
  await touch.tap(652, 1204);
  s = await waitState(page, (v) => v.GameStateIndex === 'Settings', 10000);
  check(s.GameStateIndex === 'Settings', 'a tap on the gear opens the settings');
  check(await page.evaluate('Module.audioState()') === 'running', 'the first touch started the audio',
        await page.evaluate('Module.audioState()'));
  await sleep(600);
  await touch.tap(526, 720);
  s = await waitState(page, (v) => v.Music === false, 5000);
  check(s.Music === false, 'a tap on the music toggle turns the music off');
  // Vibration off, then on again: only turning it on buzzes, so the player feels what was chosen.
  await sleep(300);
  await touch.tap(526, 600);
  s = await waitState(page, (v) => v.Vibration === false, 5000);
  const offPulses = await vibrations(page);
  await sleep(300);
  await touch.tap(526, 600);
  s = await waitState(page, (v) => v.Vibration === true, 5000);
  const onPulses = await vibrations(page);
  check(s.Vibration === true && offPulses.length === 0 && onPulses.length === 1,
        'the vibration toggle buzzes the phone when turned on, not when turned off',
        `off ${JSON.stringify(offPulses)}, on ${JSON.stringify(onPulses)}`);
  await sleep(300);
  await touch.tap(360, 344);
  s = await waitState(page, (v) => v.GameStateIndex === 'Play', 5000);
  check(s.GameStateIndex === 'Play', 'OK closes the settings');
  await waitSaved(page, savesBefore);
  check(true, 'the save reached IndexedDB');

  // -- A drag up from the joystick area walks the hero into the dungeon entrance.
  await touch.down(360, 300);
  for (const y of [320, 340, 380, 420]) {
    await touch.move(360, y);
    await sleep(30);
  }
  s = await waitState(page, (v) => v.GameTypeIndex === 'Dungeon', 30000);
  await touch.up();
  const scroll = await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]);
  check(s.GameTypeIndex === 'Dungeon', 'a drag walks the hero into the dungeon entrance',
        `${s.GameTypeIndex}, world ${s.World}`);
  check(scroll[0] === 0 && scroll[1] === 0 && scroll[2] === 1, 'the drag neither scrolled nor zoomed the page',
        scroll.join(','));
  s = await waitState(page, (v) => v.GameTypeIndex === 'Dungeon' && v.GameStateIndex === 'Play', 20000);
  await sleep(2000);
  await page.screenshot({ path: path.join(out, 'stage.png') });
  const fps = await frameRate(page, 4000);
  console.log(`measured: ${fps.toFixed(1)} frames a second in the first stage ` +
              `(${layout.w} x ${layout.h} canvas, SwiftShader, quality ${await query(page, 'quality')})`);

  // -- A tap lays one bomb (one tap, one bomb: no mouse event follows the touch to lift it again). The
  // joystick takes a press as a tap when its release comes within 0.25 s of game time; at a few frames a
  // second a single frame can outlast that, so the finger lifts as soon as the game has seen it land.
  const bombsBefore = await count(page, 'Bomb');
  await touch.down(360, 300);
  await waitState(page, (v) => v.InputStateIndex !== 'None', 5000);
  await touch.up();
  let bombs = bombsBefore;
  for (let i = 0; i < 30 && bombs === bombsBefore; ++i) {
    await sleep(100);
    bombs = await count(page, 'Bomb');
  }
  await sleep(400);
  bombs = await count(page, 'Bomb');
  check(bombsBefore === 0 && bombs === 1, 'a tap lays one bomb', `${bombsBefore} -> ${bombs}`);
  await page.screenshot({ path: path.join(out, 'bomb.png') });

  // -- The blast buzzes the phone (vibration is on).
  const pulsesBefore = (await vibrations(page)).length;
  let pulses = await vibrations(page);
  for (let i = 0; i < 100 && pulses.length === pulsesBefore; ++i) {
    await sleep(100);
    pulses = await vibrations(page);
  }
  check(pulses.length > pulsesBefore && (await count(page, 'Bomb')) === 0, 'the blast vibrates the phone',
        `pulses ${JSON.stringify(pulses.slice(pulsesBefore))} ms`);

  // -- A reload finds the save: the music stays off.
  await page.reload();
  await waitFirstFrame(page);
  s = await waitState(page, (v) => v.GameStateIndex === 'Play', 20000);
  check(s.Music === false && s.Sound === true, 'after a reload the saved settings are kept',
        `Music ${s.Music}, Sound ${s.Sound}`);
  await page.close();
} catch (e) {
  check(false, 'the browser test ran to its end', e.message);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

for (const f of ['blastgrid.wasm', 'blastgrid.data', 'blastgrid.js']) {
  const file = path.join(args.build, f);
  if (fs.existsSync(file)) console.log(`measured: ${f} ${(fs.statSync(file).size / 1e6).toFixed(2)} MB`);
}
console.log(`screenshots in ${out}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
