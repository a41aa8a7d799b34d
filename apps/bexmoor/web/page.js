// The page's side of the browser build (linked with --js-library): what the game asks of the page
// and of the browser's storage. Declared for C++ in BrowserPage.h.
mergeInto(LibraryManager.library, {
  // Storage states reported to bexmoor_storage_loaded: 0 none (no IndexedDB in this browser, as in
  // some private windows), 1 kept (this page owns the player's data), 2 read only (another tab or
  // window of this browser has the game open and owns it).
  bexmoor_page_mount_storage__deps: ["$FS", "$IDBFS"],
  bexmoor_page_mount_storage: function (mountPtr) {
    var mount = UTF8ToString(mountPtr);
    var loaded = function (state) { Module["_bexmoor_storage_loaded"](state); };
    var hasIndexedDb = false;
    try { hasIndexedDb = typeof indexedDB !== "undefined" && !!indexedDB; } catch (e) { hasIndexedDb = false; }
    if (!hasIndexedDb) {
      console.warn("bexmoor: this browser gives the page no IndexedDB; the game keeps nothing");
      loaded(0);
      return;
    }
    var read = function (owner) {
      try {
        FS.mkdir(mount);
        FS.mount(IDBFS, {}, mount);
      } catch (e) {
        console.warn("bexmoor: no IndexedDB file system (" + e + "); the game keeps nothing");
        loaded(0);
        return;
      }
      FS.syncfs(true, function (err) {
        if (err) console.warn("bexmoor: reading the saved data from IndexedDB failed: " + err);
        loaded(err ? 0 : owner ? 1 : 2);
      });
      if (!owner) return;
      // A hidden page may never come back: write what is saved while it still can.
      document.addEventListener("visibilitychange", function () {
        if (document.visibilityState === "hidden") Module["_bexmoor_page_hidden"]();
      });
      window.addEventListener("pagehide", function () { Module["_bexmoor_page_hidden"](); });
    };
    // One page at a time owns the player's data, as one process does on the desktop: the lock is
    // held for the page's life, and a second page reads the data but never writes it back.
    if (!navigator.locks) { read(true); return; }
    navigator.locks.request("bexmoor-player-data", { ifAvailable: true }, function (lock) {
      read(!!lock);
      if (lock) return new Promise(function () {});
    });
  },

  bexmoor_page_sync_storage__deps: ["$FS"],
  bexmoor_page_sync_storage: function () {
    FS.syncfs(false, function (err) {
      if (err) console.warn("bexmoor: writing the saved data to IndexedDB failed: " + err);
      Module["_bexmoor_storage_synced"](err ? 0 : 1);
    });
  },

  // The page's safe-area inset `side` (0 top, 1 right, 2 bottom, 3 left) in CSS pixels.
  bexmoor_page_safe_area_inset: function (side) {
    var insets = Module["safeAreaInsets"];
    var v = insets ? Number(insets[side]) : 0;
    return isFinite(v) && v > 0 ? v : 0;
  },

  bexmoor_page_viewport_width: function () { return window.innerWidth | 0; },
  bexmoor_page_viewport_height: function () { return window.innerHeight | 0; },

  bexmoor_page_started: function () {
    if (Module["onGameStarted"]) Module["onGameStarted"]();
  },
  bexmoor_page_failed: function (whyPtr) {
    if (Module["onGameFailed"]) Module["onGameFailed"](UTF8ToString(whyPtr));
  },
});
