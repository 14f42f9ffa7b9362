// The built web site in headless Chromium: the page, its manifest and icons, and offline play
// through the service worker.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startServer } from '../../web/serve.mjs';
import {
  gameState, launchBrowser, openPage, phone, repoDir, serveSite, siteDir, waitForFirstFrame, waitForState, waitFrames,
} from './support.mjs';

const manifest = JSON.parse(readFileSync(path.join(siteDir, 'manifest.webmanifest'), 'utf8'));

// The service worker's version and file list, as the build wrote them into sw.js.
function serviceWorkerOf(dir) {
  const text = readFileSync(path.join(dir, 'sw.js'), 'utf8');
  return {
    version: text.match(/CACHE_PREFIX \+ '([0-9a-f]{16})'/)?.[1],
    files: JSON.parse(text.match(/const FILES = (\[[^\]]*\]);/)[1].replaceAll("'", '"')),
  };
}

// Every cache of the page's origin with the site paths it holds.
function cachedFiles(page) {
  return page.evaluate(async () => {
    const entries = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      entries[name] = (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1)).sort();
    }
    return entries;
  });
}

// Width and height from a PNG's header, or null when the bytes are not a PNG.
function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (bytes.length < 24 || !bytes.subarray(0, 8).equals(signature) || bytes.toString('latin1', 12, 16) !== 'IHDR') {
    return null;
  }
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

describe('the page', () => {
  let site;
  let browser;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });

  it('loads on a phone with no console error and draws into a WebGL 2 canvas', async () => {
    const page = await openPage(browser, { viewport: phone });
    await page.goto(site.url, { waitUntil: 'load' });
    await waitForFirstFrame(page);
    const state = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return {
        title: document.title,
        webgl2: canvas.getContext('webgl2') !== null,
        message: document.getElementById('message').textContent,
      };
    });
    assert.equal(state.title, 'Bridgefront');
    assert.ok(state.webgl2, 'the app\'s context is WebGL 2');
    assert.equal(state.message, '');
    // The game runs: frame after frame, with the first level shown.
    const first = await gameState(page);
    await waitFrames(page, 10);
    const later = await gameState(page);
    assert.equal(later.shownLevel, 0);
    assert.ok(later.frames >= first.frames + 10);
    assert.deepEqual(page.problems, []);
  });

  it('serves each kind of file with its MIME type and no long-lived caching', async () => {
    const expected = {
      '': 'text/html; charset=utf-8',
      'bridgefront.js': 'text/javascript; charset=utf-8',
      'bridgefront.wasm': 'application/wasm',
      'bridgefront.data': 'application/octet-stream',
      'manifest.webmanifest': 'application/manifest+json',
      'sw.js': 'text/javascript; charset=utf-8',
      'icons/icon-192.png': 'image/png',
      'third-party-licences.txt': 'text/plain; charset=utf-8',
    };
    for (const [name, type] of Object.entries(expected)) {
      const response = await fetch(site.url + name);
      assert.equal(response.status, 200, name);
      assert.equal(response.headers.get('content-type'), type, name);
      assert.equal(response.headers.get('cache-control'), 'no-cache', name);
      await response.arrayBuffer();
    }
    for (const bad of ['missing.js', '..%2f..%2fetc/passwd', '%2e%2e/%2e%2e/etc/passwd', '%E0%A4%A']) {
      const response = await fetch(site.url + bad);
      assert.ok(response.status === 404 || response.status === 400, `${bad}: ${response.status}`);
      await response.arrayBuffer();
    }
  });

  // Every third party whose code or data the site ships, with a line of its terms to show the text
  // itself is there and not just a name.
  it('carries the terms of everything it ships', async () => {
    const text = await (await fetch(site.url + 'third-party-licences.txt')).text();
    const shipped = {
      'SDL2-2.26.5': 'Sam Lantinga',
      'bullet3-3.24': 'Bullet Continuous Collision Detection',
      'recastnavigation-e75adf8': 'Mikko Mononen',
      'sqlite-amalgamation-3.53.2': 'disclaims copyright',
      'DejaVuSans': 'Bitstream',
      'nlohmann-json': 'Niels Lohmann',
      'glm': 'G-Truc',
      'CLI11': 'Henry Schreiner',
      'stb': 'Sean Barrett',
      'emscripten': 'The Emscripten Authors',
    };
    for (const [name, line] of Object.entries(shipped)) {
      const at = text.indexOf(`==== ${name}.LICENSE.txt ====`);
      assert.ok(at >= 0, `${name}'s terms`);
      const end = text.indexOf('\n==== ', at + 1);
      assert.ok(text.slice(at, end < 0 ? undefined : end).includes(line), `${name}'s terms name ${line}`);
    }
    // Emscripten's runtime puts musl and libc++ into the .wasm; Debian's file states their terms too.
    assert.match(text, /system\/lib\/libc\/musl/);
    assert.match(text, /system\/lib\/libcxx/);
  });

  it('fills a portrait phone screen at device pixels and follows a rotation, the HUD with it', async () => {
    const page = await openPage(browser, { viewport: phone });
    await page.goto(site.url, { waitUntil: 'load' });
    await waitForFirstFrame(page);
    const measure = () => page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return {
        box: { left: box.left, top: box.top, width: box.width, height: box.height },
        pixels: { width: canvas.width, height: canvas.height },
        dpr: window.devicePixelRatio,
        viewport: { width: innerWidth, height: innerHeight },
        scrollable: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
      };
    });
    const upright = await measure();
    assert.deepEqual(upright.box, { left: 0, top: 0, width: phone.width, height: phone.height });
    assert.deepEqual(upright.pixels, { width: phone.width * 3, height: phone.height * 3 });
    assert.equal(upright.scrollable, false);
    // The HUD's labels (the level, the coins) and its buttons lie inside the picture, whatever its size.
    const hudInside = async (pixels) => {
      const state = await waitForState(page, (s) => s.screen[0] === pixels.width && s.screen[1] === pixels.height,
        { what: `the game at ${pixels.width}x${pixels.height}` });
      await waitFrames(page, 2);
      const settled = await gameState(page);
      for (const [name, [x, y]] of Object.entries(settled.hud)) {
        assert.ok(x > 0 && x < pixels.width && y > 0 && y < pixels.height, `${name} at ${x}, ${y} in ${JSON.stringify(pixels)}`);
      }
      for (const { action, rect: [x, y, w, h] } of settled.buttons.filter((b) => b.rect[1] >= 0)) {
        assert.ok(x >= 0 && x + w <= pixels.width && y + h <= pixels.height, `${action}: ${JSON.stringify([x, y, w, h])}`);
      }
      return settled.hud;
    };
    const hudUpright = await hudInside(upright.pixels);

    // Landscape: the game keeps a portrait column in the middle, still at device pixels.
    await page.setViewport({ ...phone, width: phone.height, height: phone.width });
    await page.waitForFunction((w) => document.getElementById('canvas').width !== w, {}, upright.pixels.width);
    const turned = await measure();
    assert.equal(turned.box.height, phone.width);
    assert.ok(turned.box.width <= turned.box.height * 0.75 + 0.5, `portrait column: ${JSON.stringify(turned.box)}`);
    assert.ok(Math.abs(turned.box.left + turned.box.width / 2 - phone.height / 2) < 1, 'centred');
    assert.ok(Math.abs(turned.pixels.width - turned.box.width * turned.dpr) <= 1, JSON.stringify(turned));
    assert.ok(Math.abs(turned.pixels.height - turned.box.height * turned.dpr) <= 1, JSON.stringify(turned));
    await hudInside(turned.pixels);

    // Upright again: the HUD is back where it was.
    await page.setViewport(phone);
    await page.waitForFunction((w) => document.getElementById('canvas').width === w, {}, upright.pixels.width);
    assert.deepEqual(await hudInside(upright.pixels), hudUpright);
    assert.deepEqual(page.problems, []);
  });

  it('lets no drag, pinch or long press scroll, zoom or open a menu', async () => {
    const page = await openPage(browser, { viewport: phone });
    await page.goto(site.url, { waitUntil: 'load' });
    await waitForFirstFrame(page);
    await page.touchscreen.touchStart(200, 700);
    for (let y = 690; y >= 200; y -= 35) {
      await page.touchscreen.touchMove(200 + (700 - y) / 10, y);
    }
    await page.touchscreen.touchEnd();
    const after = await page.evaluate(() => {
      const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      const touch = new TouchEvent('touchmove', { bubbles: true, cancelable: true });
      const canvas = document.getElementById('canvas');
      canvas.dispatchEvent(menu);
      canvas.dispatchEvent(touch);
      const touchAction = getComputedStyle(canvas).touchAction;
      return {
        scroll: [window.scrollX, window.scrollY],
        scale: window.visualViewport.scale,
        menuPrevented: menu.defaultPrevented,
        touchPrevented: touch.defaultPrevented,
        touchAction,
        viewportMeta: document.querySelector('meta[name=viewport]').content,
      };
    });
    assert.deepEqual(after.scroll, [0, 0]);
    assert.equal(after.scale, 1);
    assert.equal(after.menuPrevented, true);
    assert.equal(after.touchPrevented, true);
    assert.equal(after.touchAction, 'none');
    assert.match(after.viewportMeta, /user-scalable=no/);
    assert.match(after.viewportMeta, /viewport-fit=cover/);
    assert.deepEqual(page.problems, []);
  });

  it('offers the safe-area insets in CSS pixels', async () => {
    const page = await openPage(browser, { viewport: phone });
    await page.goto(site.url, { waitUntil: 'load' });
    const insets = await page.evaluate(() => window.bridgefrontSafeArea());
    assert.deepEqual(insets, { top: 0, right: 0, bottom: 0, left: 0 });
  });
});

describe('the manifest and icons', () => {
  let site;
  let browser;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });

  it('names the app, portrait and full screen, and Chromium reads it without complaint', async () => {
    assert.equal(manifest.name, 'Bridgefront');
    assert.equal(manifest.orientation, 'portrait');
    assert.equal(manifest.display, 'fullscreen');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);

    const page = await openPage(browser);
    await page.goto(site.url, { waitUntil: 'load' });
    const cdp = await page.createCDPSession();
    const read = await cdp.send('Page.getAppManifest', {});
    assert.equal(read.url, site.url + 'manifest.webmanifest');
    assert.deepEqual(read.errors, []);
    // Chromium's own reading of it, as an installed app would get it.
    assert.equal(read.manifest.name, 'Bridgefront');
    assert.equal(read.manifest.display, 'kFullscreen');
    assert.equal(read.manifest.orientation, 'PORTRAIT');
    assert.equal(read.manifest.startUrl, site.url);
    assert.equal(read.manifest.icons.length, 4);
  });

  it('lists icons of 192 and 512 pixels, any and maskable, served as real PNGs of their sizes', async () => {
    const declared = manifest.icons.map((icon) => `${icon.sizes} ${icon.purpose}`).sort();
    assert.deepEqual(declared, ['192x192 any', '192x192 maskable', '512x512 any', '512x512 maskable']);
    for (const icon of manifest.icons) {
      const response = await fetch(new URL(icon.src, site.url));
      assert.equal(response.status, 200, icon.src);
      assert.equal(response.headers.get('content-type'), 'image/png', icon.src);
      const [width, height] = icon.sizes.split('x').map(Number);
      assert.deepEqual(pngSize(Buffer.from(await response.arrayBuffer())), { width, height }, icon.src);
    }
  });

  it('draws islands and a bridge inside the maskable safe zone and only water outside it', async () => {
    const page = await openPage(browser);
    await page.goto(site.url, { waitUntil: 'load' });
    for (const size of [192, 512]) {
      const census = await page.evaluate(async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const { data, width, height } = context.getImageData(0, 0, image.width, image.height);
        const count = { outsideNotWater: 0, grass: 0, wood: 0, blue: 0, red: 0 };
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            const i = (y * width + x) * 4;
            const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
            const inside = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) <= width * 0.4;
            const water = b > r + 40 && b > g;
            if (!inside && !water) {
              count.outsideNotWater++;
            }
            if (g > r && g > b + 40) count.grass++;
            if (r > g + 35 && g > b + 30) count.wood++; // the deck and walls; the sand is paler
            if (b > g + 90 && r < 80) count.blue++; // the soldiers; the water is greener
            if (r > g + 100 && r > b + 100) count.red++;
          }
        }
        return { ...count, pixels: width * height };
      }, `icons/icon-${size}.png`);
      assert.equal(census.outsideNotWater, 0, `icon-${size}: ${JSON.stringify(census)}`);
      assert.ok(census.grass > census.pixels * 0.05, `icon-${size} islands: ${JSON.stringify(census)}`);
      assert.ok(census.wood > census.pixels * 0.01, `icon-${size} bridge: ${JSON.stringify(census)}`);
      assert.ok(census.blue > 0 && census.red > 0, `icon-${size} both armies: ${JSON.stringify(census)}`);
    }
    assert.deepEqual(page.problems, []);
  });
});

describe('the service worker', () => {
  it('installs, caches every file of the site, and a reload with the server stopped still plays', async () => {
    const site = await serveSite();
    const browser = await launchBrowser();
    try {
      const { version, files } = serviceWorkerOf(siteDir);
      assert.ok(version, 'the build filled in the version');
      assert.deepEqual(files, ['bridgefront.data', 'bridgefront.js', 'bridgefront.wasm', 'icons/icon-192.png',
        'icons/icon-512.png', 'index.html', 'manifest.webmanifest', 'third-party-licences.txt']);

      const page = await openPage(browser, { viewport: phone });
      await page.goto(site.url + '?level=3', { waitUntil: 'load' });
      await waitForFirstFrame(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
      assert.deepEqual(await cachedFiles(page), { [`bridgefront-${version}`]: files });

      await site.close();
      page.problems.length = 0;
      await page.reload({ waitUntil: 'load' });
      await waitForFirstFrame(page);
      const offline = await page.evaluate(() => ({
        title: document.title,
        controlled: navigator.serviceWorker.controller !== null,
        query: location.search,
      }));
      assert.deepEqual(offline, { title: 'Bridgefront', controlled: true, query: '?level=3' });
      // It plays: the level the query asks for, frame after frame.
      await waitFrames(page, 10);
      assert.equal((await gameState(page)).shownLevel, 3);
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
      await site.close();
    }
  });

  it('replaces the cached files with a new build\'s, which then plays offline', async () => {
    // Two builds of the site made by the build's own assembly script: the second one's page differs.
    const work = mkdtempSync(path.join(os.tmpdir(), 'bridgefront-site-'));
    const sources = path.join(work, 'sources');
    const served = path.join(work, 'site');
    cpSync(siteDir, sources, { recursive: true });
    rmSync(path.join(sources, 'sw.js'));
    const rootFiles = ['index.html', 'manifest.webmanifest', 'bridgefront.js', 'bridgefront.wasm', 'bridgefront.data'];
    writeFileSync(path.join(work, 'files.cmake'),
      `set(BF_SITE_ROOT_FILES "${rootFiles.map((f) => path.join(sources, f)).join(';')}")\n` +
      `set(BF_SITE_ICON_FILES "${['icon-192.png', 'icon-512.png'].map((f) => path.join(sources, 'icons', f)).join(';')}")\n`);
    const assemble = () => {
      const result = spawnSync('cmake', [`-DSITE_DIR=${served}`, `-DFILE_LIST=${path.join(work, 'files.cmake')}`,
        `-DSERVICE_WORKER=${path.join(repoDir, 'web', 'sw.js.in')}`, '-P', path.join(repoDir, 'web', 'AssembleSite.cmake')],
      { encoding: 'utf8' });
      assert.equal(result.status, 0, result.stderr);
      return serviceWorkerOf(served).version;
    };

    const first = assemble();
    let site = await startServer({ root: served });
    const browser = await launchBrowser();
    try {
      // A plain desktop viewport: at three device pixels a pixel, software WebGL drawing every frame
      // keeps this Chromium so busy that it starts an asked-for update only after a minute.
      const page = await openPage(browser);
      await page.goto(site.url, { waitUntil: 'load' });
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });

      const pageSource = path.join(sources, 'index.html');
      writeFileSync(pageSource, readFileSync(pageSource, 'utf8').replace('<title>', '<meta name="build" content="second">\n<title>'));
      const second = assemble();
      assert.notEqual(second, first, 'a changed page makes a new version');

      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
      await page.waitForFunction(async (name) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === name;
      }, { timeout: 20000 }, `bridgefront-${second}`);

      await site.close();
      await page.reload({ waitUntil: 'load' });
      await waitForFirstFrame(page);
      const build = await page.evaluate(() => document.querySelector('meta[name=build]')?.content);
      assert.equal(build, 'second');
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
      await site.close();
      rmSync(work, { recursive: true, force: true });
    }
  });
});
