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

// A fresh browser profile each time, so no test sees another's service worker or storage.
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
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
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

// The colours [r, g, b] at the given points (CSS pixels) of a screenshot of the page.
export async function screenshotColors(page, points) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data, at) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const scale = image.width / window.innerWidth;
    return at.map(([x, y]) => Array.from(context.getImageData(Math.floor(x * scale), Math.floor(y * scale), 1, 1).data.slice(0, 3)));
  }, png, points);
}

// A phone held upright: 390 x 844 CSS pixels at three device pixels each, with touch.
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
