// The site's service worker: it keeps this version of the site in one cache, so the
// game starts and plays with no network once the page has been visited. The site build
// writes in the version and the list of files (the program, its wasm and its data carry
// content-hashed names, so the files of two versions never mix).
// - The page itself comes from the network when there is one, so a new version is
//   picked up on the next visit (its files are new names, fetched fresh), else from the
//   cache.
// - Every other file comes from the cache, else from the network.
// - What came from the network is kept too: a new version's page and files play offline
//   even before its own service worker has taken over (which the browser may put off).
// - A new version caches all its files before it takes over, then drops older caches.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "oxbow-blocks-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "no-cache" }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((key) => key.startsWith("oxbow-blocks-") && key !== CACHE).map((key) => caches.delete(key))))
      .then(() => self.clients.claim()),
  );
});

// Fetches from the network and keeps a good answer under key.
function fetchAndKeep(request, key) {
  return fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(key, copy));
    }
    return response;
  });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    // The page's address may carry a query (?lang=ko): the one kept page serves them all.
    event.respondWith(
      fetchAndKeep(request, "./").catch(() =>
        caches.open(CACHE).then((cache) => cache.match("./").then((page) => page || cache.match("index.html"))),
      ),
    );
    return;
  }
  event.respondWith(
    caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetchAndKeep(request, request))),
  );
});
