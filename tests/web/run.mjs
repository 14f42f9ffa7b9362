// Runs the browser tests one file after another in this process (each file may start a browser):
//   node tests/web/run.mjs [NAME...]   NAME: a test file's name without .test.mjs; default all
// scripts/web.sh test builds the site first and runs this.
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const available = readdirSync(here).filter((name) => name.endsWith('.test.mjs')).sort();
const wanted = process.argv.slice(2);
const unknown = wanted.filter((name) => !available.includes(`${name}.test.mjs`));
if (unknown.length > 0) {
  console.error(`no such browser test: ${unknown.join(', ')} (have: ${available.map((f) => f.replace('.test.mjs', '')).join(', ')})`);
  process.exit(2);
}
for (const file of available) {
  if (wanted.length === 0 || wanted.includes(file.replace('.test.mjs', ''))) {
    await import(pathToFileURL(path.join(here, file)).href);
  }
}
