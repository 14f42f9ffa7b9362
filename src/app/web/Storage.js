// The game's data folder (settings.db, analytics.jsonl) in the browser's lasting storage. Emscripten's
// file system lives in memory; IDBFS copies a folder of it to IndexedDB and back. The folder is filled
// from IndexedDB before main() runs (a run dependency holds main back, while the .wasm and the data
// still download), and copied out after every committed write and whenever the page is hidden.
//
// One copy is one IndexedDB transaction, and copies are made only between the game's writes (the page
// runs one thing at a time), so IndexedDB always holds the folder as it was after some complete write:
// a reload finds everything copied so far, and a tab closed while a copy is under way loses that
// copy's writes only. A browser that refuses storage (no IndexedDB, private mode, a full quota) gets a
// folder in memory and a one-line notice, and the game plays on.
'use strict';

var bridgefront = globalThis.bridgefront = globalThis.bridgefront || {};
bridgefront.storage = {
  dir: '/bridgefront',       // the folder the game uses: the stored one, or the unsaved one below
  kept: false,               // true once the stored folder is read and copies are possible
  refused: '',               // why not, when not
  flushes: 0,                // copies completed
  failures: 0,
  busy: false,               // a copy is under way
  again: false,              // another was asked for meanwhile
  lastStamp: 0,
};

(function () {
  const storage = bridgefront.storage;
  const storedDir = '/bridgefront';
  const unsavedDir = '/bridgefront-unsaved';
  // A browser that holds IndexedDB back (a prompt, a stuck upgrade) must not hold the game back.
  const answerTimeoutMs = 8000;

  function describe(error) {
    return (error && (error.message || error.name)) || String(error);
  }

  function notice(line, why) {
    console.warn('Bridgefront: ' + line + ' (' + why + ')');
    document.getElementById('notice').textContent = line;
  }

  function refuse(why) {
    storage.kept = false;
    storage.refused = why;
    // A folder no late answer from IndexedDB can write into.
    storage.dir = unsavedDir;
    FS.mkdirTree(unsavedDir);
    notice('Progress will not be kept in this browser.', why);
  }

  function mount() {
    let idb = null;
    try {
      idb = typeof indexedDB == 'undefined' ? null : indexedDB;
    } catch (error) {
      // Some browsers throw on merely reading indexedDB where storage is blocked.
    }
    if (!idb) {
      refuse('this browser offers no IndexedDB');
      return;
    }
    FS.mkdirTree(storedDir);
    FS.mount(IDBFS, {}, storedDir);
    addRunDependency('bridgefront-storage');
    let answered = false;
    const answer = (why) => {
      if (answered) {
        return;
      }
      answered = true;
      if (why) {
        refuse(why);
      } else {
        storage.kept = true;
      }
      removeRunDependency('bridgefront-storage');
    };
    const timer = setTimeout(() => answer('the browser\'s storage did not answer'), answerTimeoutMs);
    try {
      FS.syncfs(true, (error) => {
        clearTimeout(timer);
        answer(error ? describe(error) : '');
      });
    } catch (error) {
      clearTimeout(timer);
      answer(describe(error));
    }
  }

  // IDBFS copies a file when its time stamp differs from the stored copy's. Time stamps have whole
  // milliseconds, and two writes may fall in one; so every file named with a request gets a stamp
  // later than any given before, and no change can hide behind an old stamp.
  function restamp(names) {
    for (const name of names) {
      const path = storedDir + '/' + name;
      if (!FS.analyzePath(path).exists) {
        continue;
      }
      const stamp = Math.max(Date.now(), storage.lastStamp + 1);
      storage.lastStamp = stamp;
      FS.utime(path, stamp, stamp);
    }
  }

  // Copies the folder to IndexedDB now, or as soon as the copy under way is done.
  storage.flush = function (names) {
    if (!storage.kept) {
      return;
    }
    restamp(names || []);
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    let done = false;
    const finish = (error) => {
      if (done) {
        return;
      }
      done = true;
      clearTimeout(timer);
      storage.busy = false;
      if (error) {
        storage.failures++;
        if (storage.failures === 1) {
          notice('Progress is no longer being kept in this browser.', describe(error));
        }
      } else {
        storage.flushes++;
      }
      if (storage.again) {
        storage.again = false;
        storage.flush([]);
      }
    };
    // IDBFS hears of a failed write through the transaction's error event only: a transaction that
    // aborts (a full quota) would leave it waiting for ever, and every later copy behind it.
    const timer = setTimeout(() => finish(new Error('IndexedDB did not finish a copy')), answerTimeoutMs);
    try {
      FS.syncfs(false, finish);
    } catch (error) {
      finish(error);
    }
  };

  // The last chance before a tab is closed or a phone puts the browser away; the game's own pause
  // on hiding flushes too (web/FrameLoop.cpp).
  addEventListener('pagehide', () => storage.flush([]));

  Module.preRun = [].concat(Module.preRun || [], mount);
})();
