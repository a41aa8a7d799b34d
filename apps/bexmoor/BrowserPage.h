#pragma once
// What the browser build's game asks of its page (apps/bexmoor/web/page.js, linked as a JavaScript
// library). Browser build only.
extern "C" {
// Reads the saved data in from IndexedDB (storage.js) into a memory file system at `mount`, once
// this page owns them; the page then calls bexmoor_storage_loaded(state): 1 when this page owns the
// data (it is then also told bexmoor_page_hidden() when it is hidden or left, and
// bexmoor_page_step_down() when another tab asks to play), 0 when the browser has no storage for
// the page. While another tab owns the data the page says so and the call waits; a storage that
// cannot be opened or read is shown to the player with a retry and never calls back.
void bexmoor_page_mount_storage(const char* mount);
// Writes what changed under the mount to IndexedDB; the page then calls bexmoor_storage_synced(ok)
// once the write has completed (ok 1) or failed (ok 0, and the player is told progress is not kept
// until a write completes).
void bexmoor_page_sync_storage();
// After bexmoor_page_step_down: the data is written (or cannot be); the page gives up its ownership
// and tells the player the game plays in another tab.
void bexmoor_page_stepped_down();
// The page's safe-area inset of `side` (0 top, 1 right, 2 bottom, 3 left), in CSS pixels.
double bexmoor_page_safe_area_inset(int side);
// The page's viewport, in CSS pixels.
int bexmoor_page_viewport_width();
int bexmoor_page_viewport_height();
// Tells the page that the game has started (it hides its loading text), or why it cannot.
void bexmoor_page_started();
void bexmoor_page_failed(const char* why);
}
