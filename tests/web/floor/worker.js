// The floor page's worker: its two files from a cache, as the game's are.
'use strict';
const Cache = 'floor';
const Files = ['index.html', 'fill.wasm'];
const Scope = new URL('./', self.location).href;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(Cache)
    .then((cache) => cache.addAll(Files.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  const path = url.origin + url.pathname;
  const file = path === Scope ? 'index.html' : path.slice(Scope.length);
  if (!path.startsWith(Scope) || !Files.includes(file)) return;
  e.respondWith(caches.open(Cache)
    .then((cache) => cache.match(new URL(file, Scope).href))
    .then((hit) => hit || fetch(e.request)));
});
