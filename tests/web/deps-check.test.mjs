// The browser build's libraries, compiled from third_party/ with Emscripten, each doing real work
// under node (web/deps-check): a regression check of the library build itself.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { describe, it } from 'node:test';
import { buildDir } from './support.mjs';

const program = path.join(buildDir, 'deps-check', 'deps_check.js');

function run(...args) {
  return spawnSync(process.execPath, [program, ...args], { encoding: 'utf8', timeout: 60000 });
}

describe('the browser build\'s libraries', () => {
  const result = run();
  const reports = Object.fromEntries(result.stdout.trim().split('\n').filter(Boolean)
    .map((line) => JSON.parse(line)).map((report) => [report.library, report]));

  it('all run to the end', () => {
    assert.equal(result.status, 0, result.stderr);
    assert.deepEqual(Object.keys(reports).sort(), ['bullet', 'recast', 'sdl', 'sqlite', 'stb']);
  });

  it('Bullet: a ball falls as gravity says and comes to rest on the ground box', () => {
    const bullet = reports.bullet;
    // Bullet integrates velocity before position: after n steps of dt, the fall is g dt^2 n(n+1)/2.
    const dt = 1 / 60;
    assert.ok(Math.abs(bullet.heightAfterOneSecond - (10 - 9.81 * dt * dt * 60 * 61 / 2)) < 0.02, JSON.stringify(bullet));
    // 9.5 m to fall takes about 1.39 s.
    assert.ok(bullet.firstContactStep >= 80 && bullet.firstContactStep <= 88, JSON.stringify(bullet));
    assert.ok(Math.abs(bullet.finalHeight - 0.5) < 0.02, JSON.stringify(bullet));
    assert.ok(bullet.finalSpeed < 0.05, JSON.stringify(bullet));
    assert.equal(bullet.rayHitsBall, true);
    assert.ok(Math.abs(bullet.rayHitHeight - 1) < 0.02, JSON.stringify(bullet));
  });

  it('Recast, Detour and DetourCrowd: a navigation mesh baked from a box carries an agent to its target', () => {
    const recast = reports.recast;
    assert.equal(recast.baked, true);
    assert.ok(recast.polygons >= 1, JSON.stringify(recast));
    assert.equal(recast.moveRequested, true);
    assert.ok(recast.distanceToTarget < 0.5, JSON.stringify(recast));
    assert.ok(recast.travelled > 19, JSON.stringify(recast));
  });

  it('SQLite: the version we ship, a 64-bit value written to the in-memory file system and read back', () => {
    assert.deepEqual(reports.sqlite, { library: 'sqlite', version: '3.53.2', written: true, readBack: 2147483648 });
  });

  it('SDL: version 2.26.5, timer and events start, a pushed event comes back, a delay lasts', () => {
    const sdl = reports.sdl;
    assert.equal(sdl.version, '2.26.5');
    assert.equal(sdl.init, true);
    assert.equal(sdl.eventCode, 42);
    assert.ok(sdl.delayMs >= 19, JSON.stringify(sdl));
  });

  it('stb_image_write: encodes a PNG', () => {
    assert.equal(reports.stb.written, true);
    assert.equal(reports.stb.signature, 'PNG');
  });

  it('C++ exceptions are caught: CLI11 rejects a bad option with its message', () => {
    const bad = run('--bullet-steps', '5');
    assert.notEqual(bad.status, 0);
    assert.match(bad.stderr + bad.stdout, /--bullet-steps: Value 5 not in range 60 to 6000/);
    assert.doesNotMatch(bad.stdout, /"library"/);
  });
});
