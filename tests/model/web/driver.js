// SPDX-License-Identifier: MIT
// The browser's own part of the user's actions, for the web driver of the
// window tests. Events a page dispatches itself are never acted on by the
// browser (no text is inserted, nothing is copied), so after the page's
// listeners have had their say (and have not cancelled the event) this does
// what the browser does: replace the selection, copy, cut, paste.
Module['skarvelDriver'] = (function () {
  var clipboard = '';

  // The clipboard API writes this clipboard too, at once: what the window
  // copies is there when the action returns.
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: {
      writeText: function (text) { clipboard = String(text); return Promise.resolve(); },
      readText: function () { return Promise.resolve(clipboard); }
    }
  });

  // UTF-16 offset of a position given in characters (code points).
  function offset(text, characters) {
    return Array.from(text).slice(0, characters).join('').length;
  }

  function select(input, start, length) {
    var count = Array.from(input.value).length;
    var first = Math.max(0, Math.min(start, count));
    var last = first + Math.max(0, Math.min(length, count - first));
    input.focus();
    input.setSelectionRange(offset(input.value, first), offset(input.value, last));
  }

  // A key going down; false when a listener cancelled it.
  function key(target, name, ctrl, shift) {
    return target.dispatchEvent(new KeyboardEvent('keydown', {
      key: name, ctrlKey: ctrl, shiftKey: shift, bubbles: true, cancelable: true }));
  }

  function selected(input) {
    return input.value.substring(input.selectionStart, input.selectionEnd);
  }

  // An edit the browser makes: announced with beforeinput, which a listener
  // may cancel, then made and reported with input.
  function edit(input, inputType, data, replacement) {
    if (input.readOnly) {
      return;
    }
    var start = input.selectionStart;
    var end = input.selectionEnd;
    if (start === end && inputType === 'deleteContentBackward') {
      if (start === 0) {
        return;
      }
      start -= Array.from(input.value.substring(0, start)).pop().length;
    }
    if (start === end && inputType === 'deleteContentForward') {
      if (end === input.value.length) {
        return;
      }
      end += Array.from(input.value.substring(end))[0].length;
    }
    if (start === end && replacement === '') {
      return;
    }
    if (!input.dispatchEvent(new InputEvent('beforeinput', {
      inputType: inputType, data: data, bubbles: true, cancelable: true }))) {
      return;
    }
    input.setRangeText(replacement, start, end, 'end');
    input.dispatchEvent(new InputEvent('input', { inputType: inputType, data: data, bubbles: true }));
  }

  function copy(input) {
    if (input.selectionStart !== input.selectionEnd) {
      clipboard = selected(input);
    }
  }

  function cut(input) {
    // A read-only field gives nothing away by cutting.
    if (input.readOnly || input.selectionStart === input.selectionEnd) {
      return;
    }
    clipboard = selected(input);
    edit(input, 'deleteByCut', null, '');
  }

  function paste(input) {
    edit(input, 'insertFromPaste', null, clipboard);
  }

  return {
    clear: function () { clipboard = ''; },
    clipboard: function () { return clipboard; },
    setClipboard: function (text) { clipboard = text; },
    select: select,
    // Typing one character: its key, then its insertion.
    type: function (input, character) {
      if (character === '\t') {
        key(input, 'Tab', false, false);
        return;
      }
      if (key(input, character, false, false)) {
        edit(input, 'insertText', character, character);
      }
    },
    // Ctrl with a letter and what the browser does with it.
    control: function (input, letter) {
      if (!key(input, letter.toLowerCase(), true, false)) {
        return;
      }
      switch (letter) {
        case 'C': copy(input); break;
        case 'V': paste(input); break;
        case 'X': cut(input); break;
      }
    },
    backspace: function (input) {
      if (key(input, 'Backspace', false, false)) {
        edit(input, 'deleteContentBackward', null, '');
      }
    },
    plainKey: function (input, name) { key(input, name, false, false); },
    // A shortcut of the window, pressed wherever the focus is: its key by its
    // place on the keyboard, with its modifiers.
    shortcut: function (code, ctrl, shift, alt) {
      (document.activeElement || document.body).dispatchEvent(new KeyboardEvent('keydown', {
        key: code.replace(/^Key/, ''), code: code, ctrlKey: ctrl, shiftKey: shift, altKey: alt,
        bubbles: true, cancelable: true }));
    },
    del: function (input) {
      if (key(input, 'Delete', false, false)) {
        edit(input, 'deleteContentForward', null, '');
      }
    },
    shiftDelete: function (input) { if (key(input, 'Delete', false, true)) { cut(input); } },
    shiftInsert: function (input) { if (key(input, 'Insert', false, true)) { paste(input); } },
    ctrlInsert: function (input) { if (key(input, 'Insert', true, false)) { copy(input); } },
    // The Paste entry of the field's context menu.
    // It offers Paste only when there is something to paste.
    menuPaste: function (input) { if (clipboard !== '') { paste(input); } },
    // The user picks an item of a closed list.
    pick: function (list, index) {
      if (index < 0 || index >= list.options.length || list.selectedIndex === index) {
        return;
      }
      list.selectedIndex = index;
      list.dispatchEvent(new Event('input', { bubbles: true }));
      list.dispatchEvent(new Event('change', { bubbles: true }));
    },
    // Down or Up on the closed list: the neighbouring item, nothing at
    // either end or (Up) from no selection.
    step: function (list, delta) {
      var next = list.selectedIndex + delta;
      if (!key(list, delta > 0 ? 'ArrowDown' : 'ArrowUp', false, false) ||
          next < 0 || next >= list.options.length) {
        return;
      }
      list.selectedIndex = next;
      list.dispatchEvent(new Event('input', { bubbles: true }));
      list.dispatchEvent(new Event('change', { bubbles: true }));
    },
    mouse: function (target, type) {
      target.dispatchEvent(new MouseEvent(type, { bubbles: type === 'click', cancelable: true }));
    },
    // What the error boxes that have opened since the last call show. (The
    // driver may act while a box is open, and then asks again.)
    openBoxes: function () {
      var boxes = [];
      document.querySelectorAll('dialog.skarvel-error:not([data-seen])').forEach(function (box) {
        box.setAttribute('data-seen', '');
        var buttons = box.querySelectorAll('button');
        boxes.push({
          open: box.open,
          role: box.getAttribute('role'),
          modal: box.matches(':modal'),
          buttons: Array.from(buttons).map(function (b) { return b.textContent; }).join('|'),
          title: box.querySelector('h2').textContent,
          text: box.querySelector('p').textContent
        });
      });
      return boxes;
    },
    // OK on every error box: closed, and gone from the page.
    closeBoxes: function () {
      document.querySelectorAll('dialog.skarvel-error').forEach(function (box) {
        box.querySelector('button').click();
        box.remove();
      });
    }
  };
})();
