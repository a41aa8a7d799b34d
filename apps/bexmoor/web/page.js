// The page's side of the browser build (linked with --js-library): what the game asks of the page
// and of the browser's storage. Declared for C++ in BrowserPage.h.
mergeInto(LibraryManager.library, {
  bexmoor_page_mount_storage__deps: ["$FS", "$IDBFS"],
  bexmoor_page_mount_storage: function (mountPtr) {
    var mount = UTF8ToString(mountPtr);
    try {
      FS.mkdir(mount);
      FS.mount(IDBFS, {}, mount);
    } catch (e) {
      console.error("bexmoor: no IndexedDB file system (" + e + "); nothing will be kept");
      Module["_bexmoor_storage_loaded"](0);
      return;
    }
    FS.syncfs(true, function (err) {
      if (err) console.error("bexmoor: reading the saved data from IndexedDB failed: " + err);
      Module["_bexmoor_storage_loaded"](err ? 0 : 1);
    });
    // A hidden page may never come back: write what is saved while it still can.
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") Module["_bexmoor_page_hidden"]();
    });
    window.addEventListener("pagehide", function () { Module["_bexmoor_page_hidden"](); });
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
