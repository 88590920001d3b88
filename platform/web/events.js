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
