// One game on both targets: the browser build's program (under node, bridgefront-node.js) and the
// desktop build play the same run from the same seed, and each replays the other's recording to the
// same stored settings, analytics and sounds. The desktop build is BF_DESKTOP_BINARY, or build/bridgefront.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { buildDir, repoDir } from './support.mjs';

const desktopBinary = process.env.BF_DESKTOP_BINARY || path.join(repoDir, 'build', 'bridgefront');
const browserProgram = path.join(buildDir, 'bridgefront-node.js');
// scripts/test.sh names the desktop build, so there it must be found; scripts/web.sh test alone may
// run before any desktop build exists.
const skip = !process.env.BF_DESKTOP_BINARY && !existsSync(desktopBinary)
  ? `no desktop build at ${desktopBinary} (scripts/build.sh makes one)` : false;

const builds = {
  desktop: (args) => spawnSync(desktopBinary, args, { cwd: repoDir, encoding: 'utf8' }),
  browser: (args) => spawnSync('node', [browserProgram, ...args], { cwd: repoDir, encoding: 'utf8' }),
};

// The stored settings as SQL text: the two builds' SQLite versions write the same rows into files
// whose headers differ.
function settingsOf(dir) {
  const dump = spawnSync('sqlite3', [path.join(dir, 'settings.db'), '.dump'], { encoding: 'utf8' });
  assert.equal(dump.status, 0, dump.stderr);
  return dump.stdout;
}

function analyticsOf(dir) {
  return readFileSync(path.join(dir, 'analytics.jsonl'), 'utf8');
}

describe('the desktop and browser builds', { skip }, () => {
  let work;
  before(() => {
    work = mkdtempSync(path.join(os.tmpdir(), 'bridgefront-crossbuild-'));
  });
  after(() => rmSync(work, { recursive: true, force: true }));

  function play(build, name, seed) {
    const dir = path.join(work, name);
    const run = builds[build](['--headless', '--autoplay', '--levels', '3', '--seed', String(seed), '--data-dir', dir,
      '--record', path.join(work, `${name}.replay`)]);
    assert.equal(run.status, 0, `${build}: ${run.stderr}`);
    return { dir, output: run.stdout, replay: path.join(work, `${name}.replay`) };
  }

  // The replay's data folder, and what its mixer heard: every sound with its frame, the pan of where
  // it was and the mix itself, which the last bit of a soldier's path or a projectile's hit changes.
  function replay(build, recording, name) {
    const dir = path.join(work, name);
    const run = builds[build](['--replay', recording, '--data-dir', dir, '--audio-dump', path.join(dir, 'mix.wav')]);
    assert.equal(run.status, 0, `${build}: ${run.stderr}`);
    return dir;
  }

  function assertSameSounds(dir, other) {
    assert.equal(readFileSync(path.join(dir, 'mix.events.jsonl'), 'utf8'),
      readFileSync(path.join(other, 'mix.events.jsonl'), 'utf8'));
    assert.ok(readFileSync(path.join(dir, 'mix.wav')).equals(readFileSync(path.join(other, 'mix.wav'))),
      'the same mix, sample for sample');
  }

  let desktop;
  let browser;
  it('play the same campaign from the same seed, line for line and record for record', () => {
    desktop = play('desktop', 'desktop', 7);
    const same = play('browser', 'browser-seed-7', 7);
    assert.match(desktop.output, /autoplay: 3 won/);
    assert.equal(same.output, desktop.output);
    assert.equal(analyticsOf(same.dir), analyticsOf(desktop.dir));
    assert.equal(settingsOf(same.dir), settingsOf(desktop.dir));
    assert.equal(readFileSync(same.replay, 'utf8'), readFileSync(desktop.replay, 'utf8'));
  });

  it('the browser build replays a desktop recording to the same final state', () => {
    const dir = replay('browser', desktop.replay, 'desktop-on-browser');
    assert.equal(settingsOf(dir), settingsOf(desktop.dir));
    assert.equal(analyticsOf(dir), analyticsOf(desktop.dir));
    assertSameSounds(dir, replay('desktop', desktop.replay, 'desktop-on-desktop'));
  });

  it('the desktop build replays a browser recording to the same final state', () => {
    browser = play('browser', 'browser', 8);  // another run than the one above
    const dir = replay('desktop', browser.replay, 'browser-on-desktop');
    assert.equal(settingsOf(dir), settingsOf(browser.dir));
    assert.equal(analyticsOf(dir), analyticsOf(browser.dir));
    assertSameSounds(dir, replay('browser', browser.replay, 'browser-on-browser'));
  });
});
