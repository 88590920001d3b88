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

// The keys pressed anywhere in the page, for the window registered under
// `id`, before the element with the focus sees them; returns the function
// that stops listening, so that a window that goes leaves nothing behind.
Module['skarvelListenToKeys'] = function (id) {
  function listener(event) {
    Module['skarvelEvent'](id, 'keydown', event);
  }
  window.addEventListener('keydown', listener, true);
  return function () {
    window.removeEventListener('keydown', listener, true);
  };
};

// Removes the element an event was sent to (a closed error box).
Module['skarvelRemoveTarget'] = function (event) {
  event.target.remove();
};

// Tells the control registered under `id` (with the type "resize") when the
// element is shown at another size, when the screen's device pixel ratio
// changes, which a zoom or a move to another screen does without always
// resizing the window, and when the system's forced colours are turned on or
// off.
Module['skarvelWatchSize'] = function (element, id) {
  new ResizeObserver(function () { Module['skarvelEvent'](id, 'resize', null); }).observe(element);
  window.matchMedia('(forced-colors: active)').addEventListener('change', function () {
    Module['skarvelEvent'](id, 'resize', null);
  });
  (function watchRatio() {
    window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)')
      .addEventListener('change', function () {
        Module['skarvelEvent'](id, 'resize', null);
        watchRatio();
      }, { once: true });
  })();
};
