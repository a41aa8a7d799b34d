#pragma once
// The game in a web page (the browser build only). The page's canvas is the window and the
// browser's animation frames drive the game's frames. The player's data folder lives on a file
// system kept in the browser's IndexedDB: it is read in before the game starts and written back
// after every commit of the preference store (and when the page is hidden), so a reload or a
// closed tab keeps what the player earned.
//
// Writes that fail (a full quota) are tried again, ever more slowly up to every 30 s, and the page
// tells the player progress is not kept until one completes.
//
// One page at a time plays and keeps the data: a second tab or window of the same browser waits,
// saying so, with a button to play there; the first then saves, writes, stops and says so, and the
// second starts from what was written. A waiting page also starts when the owner closes. A
// browser that gives the page no IndexedDB (some private windows) still plays; it keeps nothing.
//
// For tests driving the page, the module exports `bexmoor_probe` (GameProbe's document plus
// "storage" ("kept", "stepped-down" or "none"), "storeSynced" (every commit has reached
// IndexedDB), "fps" (the frame rate over the last second), "frameMs" (the mean time the game's
// frames took in it, rendering included), "sceneScale" and "shadows" (what FrameRateGovernor
// chose)):
//   JSON.parse(Module.ccall('bexmoor_probe', 'string', [], []))
#include "Options.h"

namespace bexmoor {

// Starts the game in the page and returns at once (the frames run on after main returns).
int RunInBrowser(Options o);

}  // namespace bexmoor
