// Plays level 1 of the built site the way a person does on a phone, and keeps what the screen shows
// on the way: the start, the drawing under the finger, the battle, the win, and the HUD turned to
// landscape and back.
//
//   node web/screenshots.mjs OUT_DIR [SCALE]   (after scripts/web.sh; SCALE of the saved images, default 1)
//
// The page is 390x844 CSS pixels at three device pixels a pixel, with touch, in headless Chromium.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [outArg, scaleArg = '1'] = process.argv.slice(2);
if (!outArg) {
  console.error('usage: node web/screenshots.mjs OUT_DIR [SCALE]');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
process.env.BF_WEB_BUILD ??= path.join(here, '..', 'build-web');
const {
  drag, launchBrowser, openPage, phone, serveSite, tapButton, waitForFirstFrame, waitForState,
} = await import('../tests/web/support.mjs');

const out = path.resolve(outArg);
const scale = Number(scaleArg);
mkdirSync(out, { recursive: true });
const site = await serveSite();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, { viewport: phone });
  const shot = async (name) => {
    const { width, height } = page.viewport();
    const file = path.join(out, `${name}.png`);
    await page.screenshot({ path: file, clip: { x: 0, y: 0, width, height, scale: scale / phone.deviceScaleFactor } });
    console.log(file);
  };
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  await page.goto(site.url, { waitUntil: 'load' });
  await waitForFirstFrame(page);
  await waitForState(page, (s) => s.buttons.some((b) => b.action === 'GameManager.StartGame' && b.rect[1] >= 0));
  await pause(800);  // the popup has slid in
  await shot('web-start');

  await tapButton(page, 'GameManager.StartGame');
  const ready = await waitForState(page, (s) => s.camState === 1 && s.islands);
  await drag(page, ready.islands.PlayerIsland, (s) => s.islands.EnemyIsland, {
    onStep: async (i, steps) => {
      if (i === Math.round(steps * 0.7)) {
        await shot('web-drawing');
      }
    },
  });
  await waitForState(page, (s) => s.isEnemyStartedMoving);
  await pause(2500);
  await shot('web-battle');
  await waitForState(page, (s) => s.isGameOver, { timeout: 120000 });
  await pause(2500);  // the success panel, the coins landing
  await shot('web-win');

  await page.setViewport({ ...phone, width: phone.height, height: phone.width });
  await pause(1500);
  await shot('web-landscape');
  await page.setViewport(phone);
  await pause(1500);
  await shot('web-upright-again');
  if (page.problems.length > 0) {
    console.error(page.problems.join('\n'));
    process.exitCode = 1;
  }
} finally {
  await browser.close();
  await site.close();
}
