// The app's service worker: keeps this build's files in one cache, so a second visit starts without
// the network. A new build has a new version below: the browser installs it beside the old one, it
// fills its own cache and, once it takes over, drops the caches of older builds.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'tetherdrift-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tetherdrift-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The app's own files come from the cache (the page with any address options is the one page);
// anything else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const name = url.pathname.substring(url.pathname.lastIndexOf('/') + 1) || 'tetherdrift.html';
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((hit) => hit || fetch(request)));
});
