// The library build refuses an archive whose checksum is not the recorded one, before unpacking it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { repoDir } from './support.mjs';

const archives = readFileSync(path.join(repoDir, 'third_party', 'SHA256SUMS'), 'utf8').trim().split('\n')
  .map((line) => line.split(/\s+/)[1]);

// Configures web/deps-check in a copy of the repository's build files whose SHA256SUMS has been
// changed by edit(); returns what CMake said and what it left in the build tree.
function configureWithSums(edit) {
  const work = mkdtempSync(path.join(os.tmpdir(), 'bridgefront-sums-'));
  try {
    cpSync(path.join(repoDir, 'cmake'), path.join(work, 'cmake'), { recursive: true });
    cpSync(path.join(repoDir, 'web', 'deps-check'), path.join(work, 'web', 'deps-check'), { recursive: true });
    const thirdParty = path.join(work, 'third_party');
    cpSync(path.join(repoDir, 'third_party'), thirdParty, {
      recursive: true,
      filter: (source) => !source.endsWith('.tar.xz'),
    });
    for (const archive of archives) {
      symlinkSync(path.join(repoDir, 'third_party', archive), path.join(thirdParty, archive));
    }
    const sums = path.join(thirdParty, 'SHA256SUMS');
    writeFileSync(sums, edit(readFileSync(sums, 'utf8')));
    const build = path.join(work, 'build');
    const result = spawnSync('emcmake', ['cmake', '-S', path.join(work, 'web', 'deps-check'), '-B', build],
      { encoding: 'utf8', env: { ...process.env, EM_FROZEN_CACHE: '1' }, timeout: 120000 });
    return {
      status: result.status,
      // CMake wraps its messages; one line reads better in a match.
      output: (result.stdout + result.stderr).replace(/\s+/g, ' '),
      unpacked: archives.filter((archive) =>
        existsSync(path.join(build, 'third_party', archive.replace(/(-src)?\.tar\.xz$/, '')))),
    };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

describe('the third-party archives', () => {
  // The second archive's line goes missing, so a check that unpacked as it went would show the first.
  const cases = [
    { name: 'a wrong checksum', archive: 'bullet3-3.24-src.tar.xz',
      edit: (sums) => sums.replace(/^e9e20b5e/m, '00000000'), says: /bullet3-3\.24-src\.tar\.xz: checksum mismatch/ },
    { name: 'a missing line', archive: 'recastnavigation-e75adf8-src.tar.xz',
      edit: (sums) => sums.split('\n').filter((line) => !line.includes('recastnavigation')).join('\n'),
      says: /SHA256SUMS has no single line for recastnavigation-e75adf8-src\.tar\.xz/ },
  ];
  for (const { name, archive, edit, says } of cases) {
    it(`stop the build at ${name} of ${archive}, with every archive still packed`, () => {
      const result = configureWithSums(edit);
      assert.notEqual(result.status, 0, result.output);
      assert.match(result.output, says);
      assert.deepEqual(result.unpacked, []);
    });
  }
});
