// Bexmoor's service worker: keeps the game's files so that it starts without a network after the
// first visit. make_site.py fills in CACHE (named after the build) and FILES (what the page loads).
//
// - Files named after their content (bexmoor.<hash>.wasm, ...) never change: from the cache, else
//   from the network.
// - The page, its manifest and icons: from the network while there is one (so a new build shows up
//   at once), else from the cache.
// Requests to other origins (the live-ops service) are left to the browser.
var CACHE = "@BEXMOOR_CACHE@";
var FILES = "@BEXMOOR_FILES@";
var HASHED = /\.[0-9a-f]{16}\.[a-z]+$/;

self.addEventListener("install", function (event) {
  // The page registers the worker after the game started, so these come from the browser's cache.
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  // Older builds' caches go once this one is in place.
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name.indexOf("bexmoor-") === 0 && name !== CACHE; })
      .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  if (HASHED.test(url.pathname)) {
    event.respondWith(caches.match(request).then(function (hit) { return hit || fetch(request); }));
    return;
  }
  event.respondWith(fetch(request).then(function (answer) {
    if (answer.ok && request.mode === "navigate") {
      var copy = answer.clone();
      caches.open(CACHE).then(function (cache) { cache.put("./", copy); });
    }
    return answer;
  }, function () {
    return caches.match(request, { ignoreSearch: true }).then(function (hit) {
      if (hit || request.mode !== "navigate") return hit || Response.error();
      return caches.match("./").then(function (page) { return page || Response.error(); });
    });
  }));
});
