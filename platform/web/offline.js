// SPDX-License-Identifier: MIT
// Served over http(s), the page can be installed and used offline: it names
// its web app manifest (skarvel.webmanifest) and registers its service worker
// (service-worker.js, beside index.html in the zip), which keeps the page's
// files for the next visit without a network. Opened from disk there is
// neither, and the page is the one file it always was. Browsers allow service
// workers only in a secure context (https, or http on localhost).
(function () {
  var protocol = window.location.protocol;
  if (protocol !== 'http:' && protocol !== 'https:') {
    return;
  }
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'skarvel.webmanifest';
  document.head.appendChild(manifest);
  if (!window.isSecureContext || !('serviceWorker' in navigator)) {
    return;
  }
  navigator.serviceWorker.register('service-worker.js').catch(function (reason) {
    // The page works as well without; only offline use is lost.
    console.warn('skarvel: no offline copy of the page: ' + reason);
  });
})();
