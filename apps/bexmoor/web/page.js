// The page's side of the browser build (linked with --js-library): what the game asks of the page.
// Declared for C++ in BrowserPage.h; the saved data's side is storage.js.
mergeInto(LibraryManager.library, {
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
