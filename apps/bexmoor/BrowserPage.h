#pragma once
// What the browser build's game asks of its page (apps/bexmoor/web/page.js, linked as a JavaScript
// library). Browser build only.
extern "C" {
// Mounts the IndexedDB-backed file system at `mount` and reads the saved data in; the page then
// calls bexmoor_storage_loaded(state): 1 when this page owns the data (it is then also told
// bexmoor_page_hidden() when it is hidden or left), 2 when another page of this browser owns it
// (read, never written back), 0 when the browser has no storage for the page.
void bexmoor_page_mount_storage(const char* mount);
// Writes the mounted file system to IndexedDB; the page then calls bexmoor_storage_synced(ok).
void bexmoor_page_sync_storage();
// The page's safe-area inset of `side` (0 top, 1 right, 2 bottom, 3 left), in CSS pixels.
double bexmoor_page_safe_area_inset(int side);
// The page's viewport, in CSS pixels.
int bexmoor_page_viewport_width();
int bexmoor_page_viewport_height();
// Tells the page that the game has started (it hides its loading text), or why it cannot.
void bexmoor_page_started();
void bexmoor_page_failed(const char* why);
}
