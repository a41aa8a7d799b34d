// The player's data folder in the browser's IndexedDB (linked with --js-library; declared for C++ in
// BrowserPage.h), and which tab owns it.
//
// The folder lives in memory (emscripten's MEMFS) while the game runs; it is read in from IndexedDB
// before the game starts and written back as one transaction whose end is observed: a write is
// reported done only once its transaction has completed, and reported failed when it aborts (as
// Chromium does after the fact when the quota is used up), errs, throws or does not end within
// WriteTimeoutMs. Each write ends exactly once. The records keep the layout of emscripten's IDBFS
// (database named after the mount point, version 21, store "FILE_DATA" keyed by the full path,
// values {timestamp, mode, contents}), so what earlier builds saved is read as it stands.
//
// While writes fail (a full quota), what they could not write is also kept in localStorage (a store
// of its own, outside IndexedDB's quota) and refreshed on every retry and when the page is hidden;
// a page starting later lays it over what IndexedDB holds, and the first write that completes
// removes it. So a reload or a closed tab while the storage is full keeps what the player earned.
//
// One tab at a time owns the data (a Web Lock held for as long as it plays). A tab opened while
// another owns it shows "Bexmoor is open in another tab" with a button to play there instead: the
// owner is asked over a BroadcastChannel, saves, writes, steps down and says so; the waiting tab then
// gets the lock, reads what was written and starts. When the owner closes, the lock passes to a
// waiting tab the same way.
mergeInto(LibraryManager.library, {
  $BexmoorStore__deps: ["$FS"],
  $BexmoorStore: {
    DbVersion: 21,
    StoreName: "FILE_DATA",
    LockName: "bexmoor-player-data",
    OpenTimeoutMs: 15000,
    WriteTimeoutMs: 20000,
    db: null,
    mount: "",
    // What the database holds as far as this page knows: path -> {mode, contents (a copy)}.
    saved: {},
    release: null, // ends the owner's lock
    channel: null,
    failing: false, // the last write failed: keep what is unsaved in localStorage too

    // Calls `done` exactly once, with the first arguments it is given.
    once: function (done) {
      var called = false;
      return function () {
        if (called) return;
        called = true;
        done.apply(null, arguments);
      };
    },

    errorText: function (e) {
      if (!e) return "unknown error";
      if (e.name) return e.name + (e.message ? ": " + e.message : "");
      return String(e);
    },

    // Opens the database; done(error or null).
    open: function (done) {
      done = BexmoorStore.once(done);
      var timer = setTimeout(function () { done("the browser's storage did not answer in " +
                                                (BexmoorStore.OpenTimeoutMs / 1000) + " s"); },
                             BexmoorStore.OpenTimeoutMs);
      var finish = function (err) { clearTimeout(timer); done(err); };
      var req;
      try {
        req = indexedDB.open(BexmoorStore.mount, BexmoorStore.DbVersion);
      } catch (e) {
        finish(BexmoorStore.errorText(e));
        return;
      }
      req.onupgradeneeded = function () {
        var db = req.result;
        var store = db.objectStoreNames.contains(BexmoorStore.StoreName)
          ? req.transaction.objectStore(BexmoorStore.StoreName)
          : db.createObjectStore(BexmoorStore.StoreName);
        if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", { unique: false });
      };
      req.onsuccess = function () {
        BexmoorStore.db = req.result;
        // Another page upgrading the database: let it, and reopen on the next write.
        BexmoorStore.db.onversionchange = function () { BexmoorStore.db.close(); BexmoorStore.db = null; };
        finish(null);
      };
      req.onerror = function (e) { e.preventDefault(); finish(BexmoorStore.errorText(req.error)); };
      req.onblocked = function () { console.warn("bexmoor: opening the saved data waits for another page"); };
    },

    // Reads every record under the mount point into the memory file system; done(error or null).
    read: function (done) {
      done = BexmoorStore.once(done);
      var records = [];
      var tx;
      try {
        tx = BexmoorStore.db.transaction([BexmoorStore.StoreName], "readonly");
        var range = IDBKeyRange.bound(BexmoorStore.mount + "/", BexmoorStore.mount + "/\uffff");
        tx.objectStore(BexmoorStore.StoreName).openCursor(range).onsuccess = function (e) {
          var cursor = e.target.result;
          if (!cursor) return;
          records.push([cursor.primaryKey, cursor.value]);
          cursor.continue();
        };
      } catch (e) {
        done(BexmoorStore.errorText(e));
        return;
      }
      tx.onabort = function () { done(BexmoorStore.errorText(tx.error) || "reading was aborted"); };
      tx.oncomplete = function () {
        // Folders sort before what they hold.
        records.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
        try {
          records.forEach(function (record) {
            var path = record[0], entry = record[1];
            if (!entry || typeof entry.mode !== "number") return;
            if (FS.isDir(entry.mode)) {
              FS.mkdirTree(path, entry.mode);
              BexmoorStore.saved[path] = { mode: entry.mode, contents: null };
            } else if (FS.isFile(entry.mode) && entry.contents) {
              var bytes = new Uint8Array(entry.contents);
              FS.writeFile(path, bytes);
              FS.chmod(path, entry.mode);
              BexmoorStore.saved[path] = { mode: entry.mode, contents: bytes.slice() };
            }
          });
        } catch (e) {
          done(BexmoorStore.errorText(e));
          return;
        }
        done(null);
      };
    },

    // The memory file system under the mount point: path -> {mode, contents (a view, not a copy)}.
    local: function () {
      var entries = {};
      var walk = function (folder) {
        FS.readdir(folder).forEach(function (name) {
          if (name === "." || name === "..") return;
          var path = folder + "/" + name;
          var stat = FS.stat(path);
          if (FS.isDir(stat.mode)) {
            entries[path] = { mode: stat.mode, contents: null, mtime: stat.mtime };
            walk(path);
          } else if (FS.isFile(stat.mode)) {
            entries[path] = { mode: stat.mode, contents: FS.readFile(path), mtime: stat.mtime };
          }
        });
      };
      walk(BexmoorStore.mount);
      return entries;
    },

    same: function (a, b) {
      if (a.mode !== b.mode) return false;
      if (!a.contents || !b.contents) return !a.contents && !b.contents;
      if (a.contents.length !== b.contents.length) return false;
      for (var i = 0; i < a.contents.length; ++i) if (a.contents[i] !== b.contents[i]) return false;
      return true;
    },

    // Writes what changed under the mount point since the last write that completed, in one
    // transaction; done(error or null) once it has completed or failed.
    write: function (done) {
      var finished = BexmoorStore.once(done);
      // The first failure keeps the unsaved data aside; the first success after failures drops it.
      done = function (err) {
        if (err && !BexmoorStore.failing) BexmoorStore.keepUnsaved();
        if (!err && BexmoorStore.failing) BexmoorStore.forgetUnsaved();
        BexmoorStore.failing = !!err;
        finished(err);
      };
      BexmoorStore.writeChanges(done);
    },

    writeChanges: function (done) {
      done = BexmoorStore.once(done);
      if (!BexmoorStore.db) {
        BexmoorStore.open(function (err) {
          if (err) done(err);
          else BexmoorStore.writeChanges(done);
        });
        return;
      }
      var changes = BexmoorStore.changes();
      var local = changes.local, puts = changes.puts, deletes = changes.deletes;
      var saved = BexmoorStore.saved;
      if (!puts.length && !deletes.length) {
        done(null);
        return;
      }
      if (BexmoorStore.failing) BexmoorStore.keepUnsaved();
      var tx;
      var timer = setTimeout(function () {
        try { tx.abort(); } catch (e) {}
        done("the browser's storage did not finish a write in " + (BexmoorStore.WriteTimeoutMs / 1000) + " s");
      }, BexmoorStore.WriteTimeoutMs);
      var fail = function (why) { clearTimeout(timer); done(why); };
      try {
        tx = BexmoorStore.db.transaction([BexmoorStore.StoreName], "readwrite");
        var store = tx.objectStore(BexmoorStore.StoreName);
        puts.forEach(function (path) {
          var entry = local[path];
          var value = { timestamp: entry.mtime, mode: entry.mode };
          if (entry.contents) value.contents = entry.contents;
          store.put(value, path);
        });
        deletes.forEach(function (path) { store.delete(path); });
      } catch (e) {
        if (tx) try { tx.abort(); } catch (e2) {}
        fail(BexmoorStore.errorText(e));
        return;
      }
      // A failed request aborts the transaction; its abort is the one answer.
      tx.onerror = function (e) { e.preventDefault(); };
      tx.onabort = function () { fail(tx.error ? BexmoorStore.errorText(tx.error) : "the write was aborted"); };
      tx.oncomplete = function () {
        clearTimeout(timer);
        puts.forEach(function (path) {
          var entry = local[path];
          saved[path] = { mode: entry.mode, contents: entry.contents ? entry.contents.slice() : null };
        });
        deletes.forEach(function (path) { delete saved[path]; });
        done(null);
      };
    },

    unsavedKey: function () { return "bexmoor-unsaved:" + BexmoorStore.mount; },

    // What differs from the database: {puts: [paths], deletes: [paths], local: the local set}.
    changes: function () {
      var local = BexmoorStore.local();
      var saved = BexmoorStore.saved;
      return {
        local: local,
        puts: Object.keys(local).filter(function (p) { return !saved[p] || !BexmoorStore.same(local[p], saved[p]); }),
        deletes: Object.keys(saved).filter(function (p) { return !local[p]; }),
      };
    },

    // Keeps what the database lacks in localStorage, at once (a hidden page may be gone soon).
    keepUnsaved: function () {
      var changes = BexmoorStore.changes();
      var files = {};
      changes.puts.forEach(function (path) {
        var entry = changes.local[path];
        var text = "";
        if (entry.contents) {
          for (var i = 0; i < entry.contents.length; i += 0x8000)
            text += String.fromCharCode.apply(null, entry.contents.subarray(i, i + 0x8000));
        }
        files[path] = { mode: entry.mode, data: entry.contents ? btoa(text) : null };
      });
      try {
        localStorage.setItem(BexmoorStore.unsavedKey(), JSON.stringify({ files: files, deletes: changes.deletes }));
      } catch (e) {
        console.warn("bexmoor: the unsaved data cannot be kept aside either (" + BexmoorStore.errorText(e) + ")");
      }
    },

    // Lays what an earlier page could not write over what was read from the database; the next
    // write takes it there.
    restoreUnsaved: function () {
      var text = null;
      try { text = localStorage.getItem(BexmoorStore.unsavedKey()); } catch (e) {}
      if (!text) return;
      try {
        var unsaved = JSON.parse(text);
        var paths = Object.keys(unsaved.files || {}).sort();
        paths.forEach(function (path) {
          var entry = unsaved.files[path];
          if (path.indexOf(BexmoorStore.mount + "/") !== 0) return;
          if (FS.isDir(entry.mode)) {
            FS.mkdirTree(path, entry.mode);
            return;
          }
          var raw = atob(entry.data || "");
          var bytes = new Uint8Array(raw.length);
          for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
          FS.writeFile(path, bytes);
          FS.chmod(path, entry.mode);
        });
        (unsaved.deletes || []).sort().reverse().forEach(function (path) {
          try {
            if (FS.isDir(FS.stat(path).mode)) FS.rmdir(path); else FS.unlink(path);
          } catch (e) {}
        });
        console.warn("bexmoor: " + paths.length + " file(s) the browser's storage had refused are back from localStorage");
      } catch (e) {
        console.warn("bexmoor: the data kept aside in localStorage is unreadable (" + BexmoorStore.errorText(e) + "); left out");
      }
    },

    forgetUnsaved: function () {
      try { localStorage.removeItem(BexmoorStore.unsavedKey()); } catch (e) {}
    },

    // Whether `error` says the storage is full.
    full: function (error) { return /Quota/i.test(String(error)); },
  },

  // Storage states reported to bexmoor_storage_loaded: 0 none (no IndexedDB in this browser, as in
  // some private windows), 1 kept (this page owns the player's data).
  bexmoor_page_mount_storage__deps: ["$FS", "$BexmoorStore"],
  bexmoor_page_mount_storage: function (mountPtr) {
    var mount = UTF8ToString(mountPtr);
    var page = Module["bexmoorPage"];
    var loaded = function (state) { Module["_bexmoor_storage_loaded"](state); };
    FS.mkdirTree(mount);
    BexmoorStore.mount = mount;
    var hasIndexedDb = false;
    try { hasIndexedDb = typeof indexedDB !== "undefined" && !!indexedDB; } catch (e) { hasIndexedDb = false; }
    if (!hasIndexedDb) {
      console.warn("bexmoor: this browser gives the page no IndexedDB; the game keeps nothing");
      loaded(0);
      return;
    }
    var start = function () {
      if (page) page.notice(null);
      BexmoorStore.open(function (err) {
        if (err) {
          console.warn("bexmoor: the saved data cannot be opened: " + err);
          if (page) page.failed("Your saved game cannot be opened: " + err + ".", "Try again");
          return;
        }
        BexmoorStore.read(function (err) {
          if (err) {
            console.warn("bexmoor: reading the saved data from IndexedDB failed: " + err);
            if (page) page.failed("Your saved game cannot be read: " + err + ".", "Try again");
            return;
          }
          BexmoorStore.restoreUnsaved();
          // A hidden page may never come back: write what is saved while it still can.
          document.addEventListener("visibilitychange", function () {
            if (document.visibilityState !== "hidden") return;
            Module["_bexmoor_page_hidden"]();
            if (BexmoorStore.failing) BexmoorStore.keepUnsaved();
          });
          window.addEventListener("pagehide", function () {
            Module["_bexmoor_page_hidden"]();
            // The write just started may not end before the page does.
            if (BexmoorStore.failing) BexmoorStore.keepUnsaved();
          });
          loaded(1);
        });
      });
    };
    if (!navigator.locks) { start(); return; }
    var channel = typeof BroadcastChannel !== "undefined" ? new BroadcastChannel(BexmoorStore.LockName) : null;
    BexmoorStore.channel = channel;
    var own = function (lock) {
      if (channel) channel.onmessage = function (e) {
        if (e.data === "take-over") Module["_bexmoor_page_step_down"]();
      };
      start();
      return new Promise(function (resolve) { BexmoorStore.release = resolve; });
    };
    var askOwner = function () {
      if (page) page.notice("Bexmoor is open in another tab", null);
      if (channel) channel.postMessage("take-over");
    };
    navigator.locks.request(BexmoorStore.LockName, { ifAvailable: true }, function (lock) {
      if (lock) return own(lock);
      console.warn("bexmoor: the game is open in another tab or window of this browser; this one waits");
      var wanted = false;
      try { wanted = sessionStorage.getItem("bexmoor-play-here") === "1"; sessionStorage.removeItem("bexmoor-play-here"); }
      catch (e) {}
      if (wanted && channel) askOwner();
      else if (page) page.notice("Bexmoor is open in another tab", "Play here", askOwner);
      // Granted when the owner steps down or closes.
      navigator.locks.request(BexmoorStore.LockName, own);
    });
  },

  bexmoor_page_sync_storage__deps: ["$BexmoorStore"],
  bexmoor_page_sync_storage: function () {
    BexmoorStore.write(function (err) {
      var page = Module["bexmoorPage"];
      if (err) {
        console.warn("bexmoor: writing the saved data to IndexedDB failed: " + err);
        if (page) page.banner(BexmoorStore.full(err)
          ? "Your progress is not being saved: the browser's storage is full."
          : "Your progress is not being saved: the browser's storage refuses it (" + err + ").");
      } else if (page) {
        page.banner(null);
      }
      Module["_bexmoor_storage_synced"](err ? 0 : 1);
    });
  },

  bexmoor_page_stepped_down__deps: ["$BexmoorStore"],
  bexmoor_page_stepped_down: function () {
    var page = Module["bexmoorPage"];
    try { if (Module["SDL2"] && Module["SDL2"].audioContext) Module["SDL2"].audioContext.suspend(); } catch (e) {}
    if (BexmoorStore.channel) BexmoorStore.channel.onmessage = null;
    if (BexmoorStore.release) BexmoorStore.release();
    BexmoorStore.release = null;
    if (page) page.notice("Bexmoor is now playing in another tab", "Play here", function () {
      try { sessionStorage.setItem("bexmoor-play-here", "1"); } catch (e) {}
      location.reload();
    });
  },
});
