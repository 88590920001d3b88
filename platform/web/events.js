// SPDX-License-Identifier: MIT
// The one way DOM events reach the platform: a listener per event type that
// hands the event to the C++ side (Module.skarvelEvent) with the number under
// which the control registered itself.
Module['skarvelListen'] = function (element, id, types) {
  for (const type of types) {
    element.addEventListener(type, function (event) {
      Module['skarvelEvent'](id, type, event);
    });
  }
};

// Removes the element an event was sent to (a closed error box).
Module['skarvelRemoveTarget'] = function (event) {
  event.target.remove();
};

// Tells the control registered under `id` (with the type "resize") when the
// element is shown at another size, and when the screen's device pixel ratio
// changes, which a zoom or a move to another screen does without always
// resizing the window.
Module['skarvelWatchSize'] = function (element, id) {
  new ResizeObserver(function () { Module['skarvelEvent'](id, 'resize', null); }).observe(element);
  (function watchRatio() {
    window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)')
      .addEventListener('change', function () {
        Module['skarvelEvent'](id, 'resize', null);
        watchRatio();
      }, { once: true });
  })();
};
