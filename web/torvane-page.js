// Starts Torvane on the game packed under /game. Saves, the global data, the read flags, the
// environment and the window settings live under /persist, an IndexedDB file system: it is read
// before the engine starts and written back shortly after every change, and when the page hides.
'use strict';

const persistFolder = '/persist';
const statusLine = document.getElementById('status');
let syncing = false;
let syncAgain = false;

function syncToBrowser() {
  if (syncing) {
    syncAgain = true;
    return;
  }
  syncing = true;
  FS.syncfs(false, (error) => {
    syncing = false;
    if (error) console.error('torvane: saving to IndexedDB failed', error);
    if (syncAgain) {
      syncAgain = false;
      syncToBrowser();
    }
  });
}

var Module = {
  canvas: document.getElementById('canvas'),
  arguments: ['/game'],
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  preRun: [() => {
    FS.mkdir(persistFolder);
    FS.mount(IDBFS, {}, persistFolder);
    ENV.XDG_DATA_HOME = persistFolder + '/data';
    ENV.XDG_CONFIG_HOME = persistFolder + '/config';
    addRunDependency('torvane-persist');
    FS.syncfs(true, (error) => {
      if (error) console.error('torvane: reading IndexedDB failed', error);
      for (const folder of [ENV.XDG_DATA_HOME, ENV.XDG_CONFIG_HOME]) {
        try { FS.mkdir(folder); } catch (e) { /* already there */ }
      }
      removeRunDependency('torvane-persist');
    });
  }],
  onRuntimeInitialized: () => {
    // The packed game folder is not writable, so what the game writes goes to /persist.
    FS.chmod('/game', 0o555);
    statusLine.textContent = '';
    Module.canvas.focus();
    // Written files reach IndexedDB within a second; the sync is cheap when nothing changed.
    setInterval(syncToBrowser, 1000);
    document.addEventListener('visibilitychange', () => { if (document.hidden) syncToBrowser(); });
    window.addEventListener('pagehide', syncToBrowser);
  },
  onExit: (status) => {
    syncToBrowser();
    statusLine.textContent = 'The game has ended (status ' + status + ').';
  },
  // Resolves once everything written so far is in IndexedDB (scripts/check-web waits for it).
  torvaneSyncNow: () => new Promise((resolve) => {
    const wait = () => (syncing || syncAgain) ? setTimeout(wait, 50) : resolve();
    syncToBrowser();
    setTimeout(wait, 50);
  }),
};
