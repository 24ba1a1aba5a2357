// Keeps the game's files so that the page plays offline once it has loaded. scripts/web stamps the version
// with a hash of the files, so a new build replaces the old copies at its first load.
const version = 'stackfort-@VERSION@';
const files = ['./', 'index.html', 'stackfort.js', 'stackfort.wasm', 'stackfort.data', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(version).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== version).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The kept copy first; the network only for what was never kept.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(version)
    .then((cache) => cache.match(event.request, {ignoreSearch: true}))
    .then((kept) => kept || fetch(event.request)));
});
