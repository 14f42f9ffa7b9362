// The game itself in headless Chromium, played the way a person plays it on a phone: the picture, a
// bridge drawn by touch, the win, the progress a reload finds, the bot, and what the page does when
// the browser keeps no storage or the tab is hidden.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  assertBrowserRunning, drag, gameState, launchBrowser, openPage, pageCoordinates, phone, screenshotColors, serveSite,
  tapButton, waitForFirstFrame, waitFrames, waitForState,
} from './support.mjs';

const kGameplay = 1;  // CameraState::Gameplay

// Level 1 from its start to the win: PLAY, then one drag from the player's island to the enemy's.
async function winLevelOne(page, kind) {
  await tapButton(page, 'GameManager.StartGame', kind);
  const ready = await waitForState(page, (s) => s.camState === kGameplay && s.islands, { what: 'the gameplay camera' });
  const drawing = await drag(page, ready.islands.PlayerIsland, (s) => s.islands.EnemyIsland, { kind });
  return drawing;
}

// Blue over red and green: the water, not an island nor the sky's haze alone.
const isWater = ([r, g, b]) => b > r + 60 && b > g + 25;
// Grass or sand, whatever the light: not bluish.
const isLand = ([r, g, b]) => !(b > r + 30 && b > g);

describe('level 1 on a phone, by touch', () => {
  let site;
  let browser;
  let page;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
    page = await openPage(browser, { viewport: phone });
    // A phone's vibration motor, as the page sees it: every pattern the game asks for is kept.
    await page.evaluateOnNewDocument(() => {
      window.vibrations = [];
      Object.defineProperty(Navigator.prototype, 'vibrate', {
        configurable: true,
        value: (pattern) => { window.vibrations.push([].concat(pattern)); return true; },
      });
    });
    await page.goto(site.url, { waitUntil: 'load' });
    await waitForFirstFrame(page);
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });

  it('loads with no console error and shows the water, both islands and the sky\'s haze', async () => {
    const state = await waitForState(page, (s) => s.islands && s.frames > 5);
    assert.equal(state.level, 0);
    assert.deepEqual(state.screen, [phone.width * 3, phone.height * 3]);
    const islands = await Promise.all([state.islands.PlayerIsland, state.islands.EnemyIsland]
      .map((p) => pageCoordinates(page, p)));
    // Over the whole picture: mostly water, and land.
    const grid = [];
    for (let i = 0; i < 10; ++i) {
      for (let j = 0; j < 20; ++j) {
        grid.push([phone.width * (i + 0.5) / 10, phone.height * (j + 0.5) / 20]);
      }
    }
    // Half a disc round each island's centre at least: an island drawn away from where the game says
    // leaves most of the disc to the water. The player's soldiers stand anywhere near the middle of
    // their island (the run's seed places them), and each hides about 110 square CSS pixels of it: all
    // five together, with the tower's range ring across, leave well over half of the 1800.
    const radius = 24;
    const { points: colours, discs } = await screenshotColors(page, {
      points: [[phone.width - 3, 1], [phone.width - 3, phone.height - 3], ...grid],
      discs: islands.map((at) => ({ at, radius })),
    });
    const [player, enemy] = discs.map((pixels) => pixels.filter(isLand).length / pixels.length);
    const [top, bottom, ...rest] = colours;
    const seen = JSON.stringify({ player, enemy, top, bottom });
    assert.ok(player >= 0.5 && enemy >= 0.5, `both islands are drawn where the game says they are (the share of land round each): ${seen}`);
    const water = rest.filter(isWater).length;
    const land = rest.filter(isLand).length;
    assert.ok(water >= rest.length * 0.4 && land >= rest.length * 0.1,
      `water and land: ${water} and ${land} of ${rest.length} points`);
    // No camera looks up to the horizon; the sky shows in the haze it lends the far water.
    assert.ok(isWater(bottom) && top[0] > bottom[0] + 15 && top[1] > bottom[1] + 10,
      `the far water pales towards the sky: ${seen}`);
    assert.deepEqual(page.problems, []);
  });

  it('draws the bridge from the player\'s island to the enemy\'s under a finger, and wins', async () => {
    const drawing = await winLevelOne(page, 'touch');
    assert.ok(drawing.bridgePoints >= 10, `the bridge has its points before the finger lifts: ${drawing.bridgePoints}`);
    await waitForState(page, (s) => s.isEnemyStartedMoving, { what: 'the march' });
    const won = await waitForState(page, (s) => s.level === 1 && s.isGameOver, { timeout: 120000, what: 'the win' });
    assert.equal(won.shownLevel, 0);
    // The analytics log of the page has the level's start and completion, in order.
    await page.waitForFunction(() => bridgefront.analytics.some((a) => a.call === 'LevelComplete'));
    const calls = await page.evaluate(() => bridgefront.analytics.map((a) => `${a.sdk} ${a.call} ${a.level}`));
    assert.ok(calls.indexOf('publisher LevelStart 0') >= 0, JSON.stringify(calls));
    assert.ok(calls.indexOf('publisher LevelComplete 1') > calls.indexOf('publisher LevelStart 0'), JSON.stringify(calls));
    // The win's double buzz reaches the phone's motor.
    await page.waitForFunction(() => window.vibrations.some((p) => p.join(',') === '60,90,60'), { timeout: 10000 });
    assert.deepEqual(page.problems, []);
  });

  it('after a reload shows the next level with the coins kept', async () => {
    // The coins of the dead enemies fly to the counter and are stored as they land.
    // Settled: the counter stands still for a whole second of frames (a burst of coins lands with
    // gaps between its coins, so two readings in a row can agree while others still fly).
    let coins = (await gameState(page)).coins;
    for (let tries = 0; tries < 60; ++tries) {
      await waitFrames(page, 60);
      const now = (await gameState(page)).coins;
      if (now === coins) {
        break;
      }
      coins = now;
    }
    await page.waitForFunction(() => { const s = bridgefront.storage; return s.kept && !s.busy && !s.again; });
    const beforeReload = await gameState(page);
    assert.ok(beforeReload.coins > 10, `the enemies' coins: ${beforeReload.coins}`);

    await page.reload({ waitUntil: 'load' });
    await waitForFirstFrame(page);
    const afterReload = await waitForState(page, (s) => s.frames > 2);
    assert.equal(afterReload.level, 1);
    assert.equal(afterReload.shownLevel, 1);
    assert.equal(afterReload.coins, beforeReload.coins);
    assert.deepEqual(page.problems, []);
  });
});

describe('mouse and pen', () => {
  for (const kind of ['mouse', 'pen']) {
    it(`a ${kind} draws the bridge as a finger does`, async () => {
      const site = await serveSite();
      const browser = await launchBrowser();
      try {
        // A desktop browser's window, at one device pixel a pixel.
        const page = await openPage(browser, { viewport: { width: 540, height: 960, deviceScaleFactor: 1 } });
        await page.goto(site.url, { waitUntil: 'load' });
        await waitForFirstFrame(page);
        const drawing = await winLevelOne(page, kind);
        assert.ok(drawing.bridgePoints >= 10, `${kind}: ${drawing.bridgePoints} points`);
        await waitForState(page, (s) => s.isEnemyStartedMoving, { what: `the march after a ${kind} drawing` });
        assert.deepEqual(page.problems, []);
      } finally {
        await browser.close();
        await site.close();
      }
    });
  }
});

describe('two fingers', () => {
  it('the first finger down keeps the drawing while a second one touches the water and lifts', async () => {
    const site = await serveSite();
    const browser = await launchBrowser();
    try {
      const page = await openPage(browser, { viewport: { ...phone, deviceScaleFactor: 1 } });
      await page.goto(site.url, { waitUntil: 'load' });
      await waitForFirstFrame(page);
      await tapButton(page, 'GameManager.StartGame');
      const ready = await waitForState(page, (s) => s.camState === kGameplay && s.islands, { what: 'the gameplay camera' });
      // A second finger's lift over the water would wash the bridge away, were it the drawing finger.
      const water = [phone.width - 10, phone.height * 0.45];
      const drawing = await drag(page, ready.islands.PlayerIsland, (s) => s.islands.EnemyIsland, {
        onStep: async (i) => {
          if (i === 15) {
            const second = await page.touchscreen.touchStart(...water);
            await waitFrames(page, 2);
            await second.move(water[0] - 40, water[1] + 30);
            await waitFrames(page, 2);
            await second.end();
          }
        },
      });
      assert.ok(drawing.bridgePoints >= 10, `${drawing.bridgePoints} points`);
      await waitForState(page, (s) => s.isEnemyStartedMoving, { what: 'the march' });
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
      await site.close();
    }
  });
});

describe('the bot in the page', () => {
  it('?autoplay&levels=2 wins two levels', async () => {
    const site = await serveSite();
    const browser = await launchBrowser();
    try {
      const page = await openPage(browser, { viewport: { ...phone, deviceScaleFactor: 1 } });
      const lines = [];
      page.on('console', (message) => lines.push(message.text()));
      await page.goto(site.url + '?autoplay&levels=2&seed=1', { waitUntil: 'load' });
      await page.waitForFunction(() => document.documentElement.dataset.runEnded !== undefined,
        { timeout: 240000, polling: 250 });
      assert.equal(await page.evaluate(() => document.documentElement.dataset.runEnded), '0');
      assert.ok(lines.includes('autoplay: 2 won, 0 lost'), lines.filter((l) => l.startsWith('level') || l.startsWith('autoplay')).join('\n'));
      assert.equal((await gameState(page)).level, 2);
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
      await site.close();
    }
  });
});

// A phone puts the browser away, then ends it unasked: what the page stored when it was hidden is all
// there is. The coins of the won level still lying or in flight count as stored by then.
describe('a tab hidden while the coins are in play, then killed', () => {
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

  it('keeps every coin of the win', async () => {
    const page = await openPage(browser, { viewport: phone });
    await page.goto(site.url, { waitUntil: 'load' });
    await waitForFirstFrame(page);
    await winLevelOne(page, 'touch');
    const won = await waitForState(page, (s) => s.level === 1 && s.isGameOver, { timeout: 120000, what: 'the win' });
    const flushes = await page.evaluate(() => bridgefront.storage.flushes);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const hidden = await gameState(page);
    assert.ok(hidden.coins > won.coins, `the coins in play are counted on hiding: ${won.coins} then ${hidden.coins}`);
    await page.waitForFunction((n) => {
      const s = bridgefront.storage;
      return s.flushes > n && !s.busy && !s.again;
    }, {}, flushes);

    // A renderer that dies runs no more of the page: no pagehide, no last copy. Page.crash is never
    // answered when it works (the renderer that would answer is gone): the crash itself is the answer,
    // and a refusal comes back as an error in its place.
    const crashed = new Promise((resolve) => page.once('error', resolve));
    const session = await page.target().createCDPSession();
    const answered = session.send('Page.crash').then(() => new Error('Page.crash answered'), (error) => error);
    const outcome = await Promise.race([crashed, answered]);
    await assertBrowserRunning(browser, 'while its page was crashed');
    assert.equal(outcome.message, 'Page crashed!', 'the page\'s renderer crashed');
    await page.close();
    await assertBrowserRunning(browser, 'after its crashed page was closed');

    const next = await openPage(browser, { viewport: phone });
    await next.goto(site.url, { waitUntil: 'load' });
    await waitForFirstFrame(next);
    const state = await waitForState(next, (s) => s.frames > 2);
    assert.equal(state.level, 1);
    assert.equal(state.coins, hidden.coins);
    assert.deepEqual(next.problems, []);
  });
});
