// The browser build's time budget, measured in headless Chromium on this machine, and the desktop
// build's frame times beside it in the same run. scripts/web.sh size runs this after printing the
// transfer size.
//
//   node web/budget.mjs BUILD_DIR [DESKTOP_BINARY]
//
// First frame: from the navigation's start to the first frame drawn with the level in view, by the
// page's own clock (document.documentElement.dataset.firstFrame, set by the game), on a phone-sized
// page at three device pixels a pixel; each load in a fresh browser profile, so nothing is cached.
// Battle frames: the page's benchmark (?bench-render, the desktop's --bench-render) at 540x960 at one
// device pixel a pixel, in Chromium's software WebGL (SwiftShader); then the desktop build's
// --bench-render in a 540x960 window under Xvfb with Mesa's software GL, when a desktop build is given.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [buildArg, desktopArg] = process.argv.slice(2);
if (!buildArg) {
  console.error('usage: node web/budget.mjs BUILD_DIR [DESKTOP_BINARY]');
  process.exit(2);
}
process.env.BF_WEB_BUILD = path.resolve(buildArg);
const { launchBrowser, openPage, phone, serveSite, waitForFirstFrame } = await import('../tests/web/support.mjs');

const kFirstFrameBudgetMs = 1500;
const kLoads = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function firstFrames(site) {
  const cold = [];
  let warm = null;
  for (let i = 0; i < kLoads; ++i) {
    const browser = await launchBrowser();
    try {
      const page = await openPage(browser, { viewport: phone });
      await page.goto(site.url, { waitUntil: 'load' });
      await waitForFirstFrame(page, 30000);
      cold.push(Number(await page.evaluate(() => document.documentElement.dataset.firstFrame)));
      if (i === kLoads - 1) {
        // A second visit: the service worker answers from its cache.
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
        await page.reload({ waitUntil: 'load' });
        await waitForFirstFrame(page, 30000);
        warm = Number(await page.evaluate(() => document.documentElement.dataset.firstFrame));
      }
    } finally {
      await browser.close();
    }
  }
  return { cold, warm };
}

async function browserBench(site) {
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, { viewport: { width: 540, height: 960, deviceScaleFactor: 1 } });
    const lines = [];
    page.on('console', (message) => {
      if (message.text().startsWith('bench-render:')) {
        lines.push(message.text());
      }
    });
    await page.goto(site.url + '?bench-render', { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.runEnded !== undefined,
      { timeout: 600000, polling: 500 });
    return lines;
  } finally {
    await browser.close();
  }
}

// The desktop build's benchmark, under a private Xvfb unless a display is at hand.
async function desktopBench(binary) {
  const env = { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1' };
  let xvfb = null;
  if (!env.DISPLAY) {
    for (let n = 90; n <= 110 && !xvfb; ++n) {
      if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) {
        xvfb = spawn('Xvfb', [`:${n}`, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
        env.DISPLAY = `:${n}`;
      }
    }
    for (let i = 0; i < 50 && !existsSync(`/tmp/.X11-unix/X${env.DISPLAY.slice(1)}`); ++i) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const data = mkdtempSync(path.join(os.tmpdir(), 'bridgefront-bench-'));
  try {
    const run = spawnSync(binary, ['--bench-render', '--seed', '1', '--data-dir', data], { env, encoding: 'utf8' });
    return run.stdout.split('\n').filter((line) => line.startsWith('bench-render:'));
  } finally {
    xvfb?.kill();
    rmSync(data, { recursive: true, force: true });
  }
}

const site = await serveSite();
let status = 0;
try {
  const { cold, warm } = await firstFrames(site);
  const first = median(cold);
  console.log(`first frame, ${phone.width}x${phone.height} at ${phone.deviceScaleFactor} device pixels a pixel, ` +
    `fresh profile: median ${first.toFixed(0)} ms of ${kLoads} loads (${cold.map((t) => t.toFixed(0)).join(', ')})`);
  console.log(`first frame, second visit (service worker): ${warm.toFixed(0)} ms`);
  if (first > kFirstFrameBudgetMs) {
    console.log(`over the first-frame budget of ${kFirstFrameBudgetMs} ms`);
    status = 1;
  } else {
    console.log(`within the first-frame budget of ${kFirstFrameBudgetMs} ms`);
  }
  console.log('browser, Chromium\'s software WebGL, 540x960:');
  for (const line of await browserBench(site)) {
    console.log(`  ${line}`);
  }
} finally {
  await site.close();
}
if (desktopArg && existsSync(desktopArg)) {
  console.log('desktop, Mesa\'s software GL under Xvfb, 540x960:');
  for (const line of await desktopBench(desktopArg)) {
    console.log(`  ${line}`);
  }
} else {
  console.log(`desktop: no build at ${desktopArg || 'build/bridgefront'} (scripts/build.sh makes one), so no --bench-render beside these`);
}
process.exit(status);
