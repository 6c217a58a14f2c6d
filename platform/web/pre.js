// The browser's forms of the platform services that live in JavaScript: the save folder on IndexedDB,
// audio that starts with the player's first touch, and a page that neither scrolls nor zooms.

// The save folder: the game looks in $XDG_DATA_HOME/blastgrid (platform/files.h), which here is an IDBFS
// mount filled from IndexedDB before main() runs.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.XDG_DATA_HOME = '/save';
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  Module.addRunDependency('save-folder');
  FS.syncfs(true, function (error) {
    if (error) console.warn('files: cannot read the saved game from IndexedDB: ' + error);
    Module.removeRunDependency('save-folder');
  });
});

// Copies the save folder to IndexedDB; called after every write (platform/web/files_flush.cpp) and when
// the page is hidden. One copy at a time: a write during a copy is followed by one more copy.
(function () {
  var busy = false, again = false;
  Module.savesPersisted = 0;
  Module.persistPending = function () { return busy || again; };
  Module.blastgridPersist = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) console.warn('files: cannot write the saved game to IndexedDB: ' + error);
      else Module.savesPersisted++;
      if (again) { again = false; Module.blastgridPersist(); }
    });
  };
  var hidden = function () { if (runtimeInitialized) Module.blastgridPersist(); };
  window.addEventListener('pagehide', hidden);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
})();

// Browsers start audio suspended until a user gesture. Emscripten's OpenAL listens for touchstart, which
// Chrome does not count as one; touchend, pointerup, click and keys do.
(function () {
  function contexts() {
    var list = [];
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx) list.push(c.audioCtx);
      }
    }
    return list;
  }
  function resume() {
    contexts().forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
  }
  Module.audioState = function () {
    var list = contexts();
    return list.length ? list[0].state : 'none';
  };
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (name) {
    document.addEventListener(name, resume, true);
  });
})();

// A drag steers the hero: it must never scroll, zoom or select the page.
(function () {
  var stop = function (e) { if (e.cancelable) e.preventDefault(); };
  ['touchmove', 'gesturestart', 'gesturechange', 'contextmenu', 'dblclick'].forEach(function (name) {
    document.addEventListener(name, stop, { passive: false });
  });
})();
