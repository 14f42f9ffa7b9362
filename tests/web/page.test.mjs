// What the page does around the game: start-up parameters and their faults, a browser that keeps no
// storage, and a tab that is hidden and shown again.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  buildDir, gameState, launchBrowser, openPage, repoDir, serveSite, tapButton, waitForFirstFrame, waitForState,
  waitFrames,
} from './support.mjs';

const viewport = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// The browser build's program with a command line, under node (bridgefront-node.js): what the
// command line says of the same flags.
function commandLineFault(args) {
  const run = spawnSync('node', [path.join(buildDir, 'bridgefront-node.js'), '--headless', '--frames', '1', ...args],
    { cwd: repoDir, encoding: 'utf8' });
  assert.notEqual(run.status, 0, `${args.join(' ')} is refused on the command line too`);
  return run.stderr.split('\n').find((line) => line.trim() !== '');
}

describe('start-up parameters', () => {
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

  it('start the level and seed they name', async () => {
    const page = await openPage(browser, { viewport });
    await page.goto(site.url + '?level=3&seed=1', { waitUntil: 'load' });
    await waitForFirstFrame(page);
    const state = await waitForState(page, (s) => s.frames > 2);
    assert.equal(state.shownLevel, 3);
    assert.equal(state.level, 0, 'showing a level is not winning the ones before it');
    assert.deepEqual(page.problems, []);
  });

  // Each bad value shows on the page in the words the command line uses for it.
  const refused = [
    { query: '?level=99', args: ['--level=99'] },
    { query: '?level=abc', args: ['--level=abc'] },
    { query: '?levels=0&autoplay', args: ['--levels=0', '--autoplay'] },
    { query: '?seed=x', args: ['--seed=x'] },
    { query: '?data-dir=/tmp', fault: 'start-up parameters: the page takes no "data-dir" (it takes level, seed, autoplay, levels, bench-render)' },
    { query: '?level=%zz', fault: 'start-up parameters: "level=%zz" has a broken %-escape' },
  ];
  for (const { query, args, fault } of refused) {
    it(`${query} is refused with the command line's message`, async () => {
      const expected = fault ?? commandLineFault(args);
      const page = await openPage(browser, { viewport });
      await page.goto(site.url + query, { waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 20000 });
      const shown = await page.evaluate(() => ({
        message: document.getElementById('message').textContent,
        visible: getComputedStyle(document.getElementById('message')).display !== 'none',
        firstFrame: document.documentElement.dataset.firstFrame,
      }));
      assert.equal(shown.message, expected);
      assert.equal(shown.visible, true);
      assert.equal(shown.firstFrame, undefined, 'the game does not start');
      assert.deepEqual(page.problems, []);
    });
  }
});

describe('a browser that keeps no storage', () => {
  // Ways a browser refuses: IndexedDB missing or blocked outright (private windows, some embeddings),
  // a database that cannot be opened, and one that takes no writes (a full quota).
  const refusals = [
    {
      name: 'no IndexedDB at all',
      notice: 'Progress will not be kept in this browser.',
      install: () => Object.defineProperty(window, 'indexedDB', {
        get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
      }),
    },
    {
      name: 'a database that does not open',
      notice: 'Progress will not be kept in this browser.',
      install: () => {
        IDBFactory.prototype.open = function () {
          const request = { error: new DOMException('The operation failed for reasons unrelated to the database itself.', 'UnknownError') };
          setTimeout(() => request.onerror?.({ target: request, preventDefault() {} }));
          return request;
        };
      },
    },
    {
      name: 'a database that takes no writes',
      notice: 'Progress is no longer being kept in this browser.',
      install: () => {
        IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
      },
    },
  ];
  for (const { name, notice, install } of refusals) {
    it(`${name}: the game plays, with a one-line notice`, async () => {
      const site = await serveSite();
      const browser = await launchBrowser();
      try {
        const page = await openPage(browser, { viewport });
        await page.evaluateOnNewDocument(install);
        await page.goto(site.url, { waitUntil: 'load' });
        await waitForFirstFrame(page);
        await page.waitForFunction((text) => document.getElementById('notice').textContent === text, { timeout: 20000 }, notice);
        const first = await gameState(page);
        await waitFrames(page, 20);
        const later = await gameState(page);
        assert.ok(later.frames >= first.frames + 20, 'frames go on');
        assert.equal(later.shownLevel, 0);
        const shown = await page.evaluate(() => {
          const element = document.getElementById('notice');
          const box = element.getBoundingClientRect();
          return {
            height: box.height, bottom: box.bottom, lineHeight: parseFloat(getComputedStyle(element).lineHeight),
            whole: element.scrollWidth <= element.clientWidth,
          };
        });
        assert.ok(shown.height > 0 && shown.height < 2 * shown.lineHeight, `one line: ${JSON.stringify(shown)}`);
        assert.ok(shown.whole, 'the whole line shows on a phone');
        assert.equal(shown.bottom, viewport.height, 'along the bottom edge');
        assert.deepEqual(page.problems, []);
      } finally {
        await browser.close();
        await site.close();
      }
    });
  }
});

describe('a hidden tab', () => {
  let site;
  let browser;
  let page;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
    page = await openPage(browser, { viewport });
    await page.goto(site.url, { waitUntil: 'load' });
    await waitForFirstFrame(page);
    await waitForState(page, (s) => s.frames > 30);
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });

  // As a browser does when its tab goes to the background or the phone shows another app.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);

  it('pauses the game behind its pause panel at once, and copies the progress out', async () => {
    const flushes = await page.evaluate(() => bridgefront.storage.flushes);
    await setHidden(true);
    const hidden = await gameState(page);
    assert.equal(hidden.paused, true);
    await page.waitForFunction((n) => bridgefront.storage.flushes > n && !bridgefront.storage.busy, {}, flushes);
    const panel = await waitForState(page, (s) => s.pauseMenuOpen, { what: 'the pause panel' });
    await waitFrames(page, 10);
    assert.equal((await gameState(page)).gameTime, panel.gameTime, 'the game stands still');
  });

  it('shown again, the app hears of it and the game waits on its panel until Resume is tapped', async () => {
    const activations = () => page.evaluate(() => bridgefront.analytics.filter((a) => a.call === 'ActivateApp').length);
    const before = await activations();
    await setHidden(false);
    const shown = await gameState(page);
    assert.equal(shown.paused, false);
    assert.equal(await activations(), before + 1);
    await waitFrames(page, 10);
    const waiting = await gameState(page);
    assert.equal(waiting.pauseMenuOpen, true);
    assert.equal(waiting.gameTime, shown.gameTime, 'still paused behind the panel');

    await tapButton(page, 'PauseMenu.Resume');
    const resumed = await waitForState(page, (s) => !s.pauseMenuOpen && s.gameTime > waiting.gameTime, { what: 'the game going on' });
    assert.equal(resumed.paused, false);
    assert.deepEqual(page.problems, []);
  });
});
