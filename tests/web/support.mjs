// What the browser tests share: where the build is, a local server for its site, and a headless
// Chromium driven by puppeteer-core that remembers every console error and failed request.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../web/serve.mjs';

export const repoDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = path.resolve(process.env.BF_WEB_BUILD || path.join(repoDir, 'build-web'));
export const siteDir = path.join(buildDir, 'site');


// Debian's chromium, or the browser named by BF_CHROMIUM.
export function findChromium() {
  const candidates = process.env.BF_CHROMIUM
    ? [process.env.BF_CHROMIUM]
    : (process.env.PATH || '').split(path.delimiter).filter(Boolean).flatMap((dir) =>
        ['chromium', 'chromium-browser'].map((name) => path.join(dir, name)));
  for (const file of candidates) {
    try {
      accessSync(file, constants.X_OK);
      return file;
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium (scripts/web.sh does) or set BF_CHROMIUM');
}

export function serveSite() {
  return startServer({ root: siteDir });
}

// A signal to the run ends it, and its browsers with it (puppeteer kills them as the process exits).
// Puppeteer's own handling of SIGTERM and SIGHUP closes the browsers and lets the run go on, where
// every later step of a test fails with "Connection closed", far from the cause.
for (const [signal, number] of [['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.once(signal, () => {
    console.error(`browser tests: ended by ${signal}`);
    process.exit(128 + number);
  });
}

// A fresh browser profile each time, so no test sees another's service worker or storage.
// browser.exited settles with how the browser's process ended: { code, signal }.
export async function launchBrowser() {
  const userDataDir = mkdtempSync(path.join(os.tmpdir(), 'bridgefront-chromium-'));
  const args = [
    '--use-gl=swiftshader',
    '--enable-unsafe-swiftshader',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  // Chromium's sandbox cannot start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  // scripts/web.sh installs the locked puppeteer-core next to the build, not in the source tree.
  const puppeteer = createRequire(path.join(buildDir, 'package.json'))('puppeteer-core');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true, // --headless=new
    userDataDir,
    args,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
  browser.exited = new Promise((resolve) => browser.process()?.once('exit', (code, signal) => resolve({ code, signal })));
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

// Fails, saying how, when the browser is no longer there: a browser ended from outside the test (a
// signal, another program's clean-up) otherwise shows only as "Connection closed" at its next call.
export async function assertBrowserRunning(browser, when) {
  if (browser.connected) {
    return;
  }
  // The process ends a moment after its connection.
  const ended = await Promise.race([browser.exited, new Promise((resolve) => setTimeout(resolve, 5000, null))]);
  const how = !ended ? 'its connection closed' : ended.signal ? `its process ended by ${ended.signal}`
    : `its process ended with exit code ${ended.code}`;
  throw new Error(`the browser is gone ${when}: ${how}, at no request of the test`);
}

// A page that collects console errors, uncaught exceptions and failed loads into page.problems.
export async function openPage(browser, { viewport } = {}) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') {
      page.problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => page.problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) =>
    page.problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      page.problems.push(`HTTP ${response.status()}: ${response.url()}`);
    }
  });
  if (viewport) {
    await page.setViewport(viewport);
  }
  return page;
}

// The app marks the page once it has drawn its first frame.
export async function waitForFirstFrame(page, timeout = 20000) {
  try {
    await page.waitForFunction(() => document.documentElement.dataset.firstFrame !== undefined, { timeout });
  } catch (error) {
    throw new Error(`no frame drawn within ${timeout} ms (${error.message}); problems: ${JSON.stringify(page.problems)}`);
  }
}

// The colours [r, g, b] of one screenshot of the page: at each of the points, and of every pixel of
// each disc ({ at, radius }): all in CSS pixels. Gives { points: [colour...], discs: [[colour...]...] }.
export async function screenshotColors(page, { points = [], discs = [] }) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data, at, round) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colour = (px, py) => {
      const i = (py * image.width + px) * 4;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    };
    const scale = image.width / window.innerWidth;
    const inside = (v, size) => Math.min(Math.max(v, 0), size - 1);
    const disc = ([x, y], radius) => {
      const [cx, cy, r] = [x * scale, y * scale, radius * scale];
      const colours = [];
      for (let py = inside(Math.floor(cy - r), image.height); py <= inside(Math.ceil(cy + r), image.height); ++py) {
        for (let px = inside(Math.floor(cx - r), image.width); px <= inside(Math.ceil(cx + r), image.width); ++px) {
          if ((px + 0.5 - cx) ** 2 + (py + 0.5 - cy) ** 2 <= r * r) {
            colours.push(colour(px, py));
          }
        }
      }
      return colours;
    };
    return {
      points: at.map(([x, y]) => colour(Math.floor(x * scale), Math.floor(y * scale))),
      discs: round.map(({ at: centre, radius }) => disc(centre, radius)),
    };
  }, png, points, discs);
}

// A phone held upright: 390 x 844 CSS pixels at three device pixels each, with touch.
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The run as the game sees it (bridgefront.state(), web/Page.js): the level, the coins, the islands
// and buttons in canvas pixels with the origin at the bottom left.
export function gameState(page) {
  return page.evaluate(() => (globalThis.bridgefront && bridgefront.state ? bridgefront.state() : null));
}

// Waits until the game's state passes the test, giving the state that did.
export async function waitForState(page, test, { timeout = 60000, what = 'the game state' } = {}) {
  const start = Date.now();
  let state = null;
  while (Date.now() - start < timeout) {
    state = await gameState(page);
    if (state && test(state)) {
      return state;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${what}: not reached within ${timeout} ms; last state ${JSON.stringify(state)}; problems ${JSON.stringify(page.problems)}`);
}

// A point of the canvas (pixels, origin bottom left) in the page's CSS pixels, for the input devices.
export async function pageCoordinates(page, [x, y]) {
  return page.evaluate((px, py) => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return [box.left + px * box.width / canvas.width, box.top + (canvas.height - py) * box.height / canvas.height];
  }, x, y);
}

// Waits until the game has drawn this many more frames: a finger moves at the game's own pace, however
// slowly software WebGL draws.
export async function waitFrames(page, count) {
  const start = (await gameState(page)).frames;
  await page.waitForFunction((until) => bridgefront.state().frames >= until, { polling: 16, timeout: 30000 }, start + count);
}

// One pointer, by its kind, driven the way the browser delivers it: touch events for a finger, mouse
// events for a mouse, pointer events of type "pen" (with the mouse events a browser makes of them).
export async function pointer(page, kind) {
  if (kind === 'touch') {
    // A finger of its own, so that another may touch the glass meanwhile.
    let finger = null;
    return {
      down: async ([x, y]) => { finger = await page.touchscreen.touchStart(x, y); },
      move: ([x, y]) => finger.move(x, y),
      up: () => finger.end(),
    };
  }
  if (kind === 'mouse') {
    return {
      down: async ([x, y]) => { await page.mouse.move(x, y); await page.mouse.down(); },
      move: ([x, y]) => page.mouse.move(x, y),
      up: () => page.mouse.up(),
    };
  }
  const cdp = await page.createCDPSession();
  let at = [0, 0];
  const send = (type, [x, y], buttons) => cdp.send('Input.dispatchMouseEvent', {
    type, x, y, button: type === 'mouseMoved' ? 'none' : 'left', buttons, clickCount: type === 'mouseMoved' ? 0 : 1,
    pointerType: 'pen', force: buttons ? 0.5 : 0,
  });
  return {
    down: async (p) => { at = p; await send('mouseMoved', p, 0); await send('mousePressed', p, 1); },
    move: async (p) => { at = p; await send('mouseMoved', p, 1); },
    up: () => send('mouseReleased', at, 0),
  };
}

// Taps the on-screen button bound to the action ("GameManager.StartGame") once it is on the screen.
export async function tapButton(page, action, kind = 'touch') {
  const state = await waitForState(page, (s) => s.buttons.some((b) => b.action === action &&
    b.rect[1] >= 0 && b.rect[1] + b.rect[3] <= s.screen[1] && b.rect[0] >= 0 && b.rect[0] + b.rect[2] <= s.screen[0]),
  { what: `${action} on the screen` });
  const [x, y, w, h] = state.buttons.find((b) => b.action === action).rect;
  const at = await pageCoordinates(page, [x + w / 2, y + h / 2]);
  const device = await pointer(page, kind);
  await device.down(at);
  await waitFrames(page, 2);
  await device.up();
  await waitFrames(page, 2);
}

// Drags from one canvas point towards another in steps, a couple of frames each, as a finger would,
// and returns the game's state just before letting go. The goal is a function of the game's state:
// the camera moves once a drawing starts, and the goal with it.
// onStep(i, steps), if given, runs after each step with the finger still down.
export async function drag(page, from, goal, { kind = 'touch', steps = 40, onStep } = {}) {
  const device = await pointer(page, kind);
  await device.down(await pageCoordinates(page, from));
  await waitFrames(page, 4);  // the finger rests a moment on the island before it moves
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    const to = goal(await gameState(page));
    await device.move(await pageCoordinates(page, [from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]));
    await waitFrames(page, 2);
    await onStep?.(i, steps);
  }
  await waitFrames(page, 3);
  const beforeRelease = await gameState(page);
  await device.up();
  return beforeRelease;
}
