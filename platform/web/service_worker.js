// SPDX-License-Identifier: MIT
// The page's service worker: keeps the page's files (index.html, its
// manifest and icon) and answers the page's requests from them, so that
// after one visit the page opens without a network. The build writes it
// beside index.html (offline_files.cmake) with CACHE_NAME made from the
// files' contents: a new page is a new worker, which fetches the new files
// once and drops the old ones. Requests for other hosts are never made by the page; they and
// every other request pass to the network untouched.
'use strict';

const CACHE_NAME = 'skarvel-@CACHE_VERSION@';
const FILES = ['index.html', 'skarvel.webmanifest', 'skarvel.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE_NAME)
    .then((cache) => cache.addAll(FILES))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('skarvel-') && name !== CACHE_NAME)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) {
    return;
  }
  // The page's own files from the copy (?lang=… is the same page); the
  // folder's address is index.html.
  const folder = new URL('./', self.registration.scope).href;
  const wanted = request.mode === 'navigate' && url.href.split(/[?#]/)[0] === folder
    ? 'index.html' : request;
  event.respondWith(caches.open(CACHE_NAME)
    .then((cache) => cache.match(wanted, {ignoreSearch: true}))
    .then((kept) => kept || fetch(request)));
});
