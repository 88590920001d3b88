// SPDX-License-Identifier: MIT
// The page's address holds the screw: the five inputs and the picked class in
// its fragment, under skarvel-calc's column names
// (#L=1300&D=40&dp=41.75&Ph=10&Fa0=3000&class=C3), rewritten in place as the
// user types, so that a reload or a link sent to someone brings the same
// screw back. Opening such an address fills the window as a user would:
// each value pasted into its field in the window's order, through the
// window's own handlers, then the class picked from the list those values
// left. The "Copy link" button beside the window copies the address. The
// page's language follows the window's.
(function () {
  // skarvel-calc's column names (cli/row.h) and the window's controls.
  var FIELDS = [['L', 'edtL'], ['D', 'edtD'], ['dp', 'edtBCD'], ['Ph', 'edtPh'],
                ['Fa0', 'edtFa0']];
  var CLASS = ['class', 'cbbPC'];
  var TEXTS = {
    'en': {copy: 'Copy link', copied: 'Link copied'},
    'zh': {copy: '\u590D\u5236\u94FE\u63A5', copied: '\u5DF2\u590D\u5236\u94FE\u63A5'}
  };
  // Browsers refuse many address rewrites in a row (Chromium: 200 in 10 s):
  // the fragment is written at most every WRITE_DELAY_MS, and at once before
  // the page goes or the link is copied.
  var WRITE_DELAY_MS = 50;
  var COPIED_MS = 2000;

  var filling = false;
  var pendingWrite = 0;
  var written = null;

  function windowElement() {
    return document.querySelector('section.skarvel-window');
  }

  function control(name) {
    var frame = windowElement();
    return frame ? frame.querySelector('[data-control="' + name + '"]') : null;
  }

  function errorBoxOpen() {
    return document.querySelector('dialog.skarvel-error[open]') !== null;
  }

  // The fragment of what the window holds now; the class only when one is
  // picked.
  function currentFragment() {
    var params = new URLSearchParams();
    FIELDS.forEach(function (field) {
      var element = control(field[1]);
      if (element) {
        params.append(field[0], element.value);
      }
    });
    var list = control(CLASS[1]);
    if (list && list.selectedIndex >= 0) {
      params.append(CLASS[0], list.options[list.selectedIndex].text);
    }
    return '#' + params.toString();
  }

  function writeFragment() {
    if (pendingWrite) {
      clearTimeout(pendingWrite);
      pendingWrite = 0;
    }
    if (filling || !windowElement()) {
      return;
    }
    var fragment = currentFragment();
    if (fragment === window.location.hash) {
      written = fragment;
      return;
    }
    written = fragment;
    // In place: one history entry, however much is typed.
    try {
      window.history.replaceState(window.history.state, '', fragment);
    } catch (e) {
      window.location.replace(fragment);
    }
  }

  function scheduleWrite() {
    if (!pendingWrite && !filling) {
      pendingWrite = setTimeout(writeFragment, WRITE_DELAY_MS);
    }
  }

  // The screw of a fragment, as if the user pasted each value into its field
  // in the window's order and then picked the class. What the window refuses
  // shows its error box, once: the rest of the fragment is left alone. A
  // class the values do not offer stays unpicked; names the window does not
  // have are ignored.
  function fill(fragment) {
    var params = new URLSearchParams(fragment.replace(/^#/, ''));
    filling = true;
    try {
      for (var i = 0; i < FIELDS.length; ++i) {
        var value = params.get(FIELDS[i][0]);
        var field = control(FIELDS[i][1]);
        if (value === null || !field || field.readOnly) {
          continue;
        }
        // A paste: the whole text replaced, the key filter not asked.
        field.value = value;
        field.dispatchEvent(new Event('input', {bubbles: true}));
        if (errorBoxOpen()) {
          return;
        }
      }
      var wanted = params.get(CLASS[0]);
      var list = control(CLASS[1]);
      if (wanted === null || !list) {
        return;
      }
      wanted = wanted.trim().toUpperCase();
      for (var j = 0; j < list.options.length; ++j) {
        if (list.options[j].text.toUpperCase() === wanted) {
          if (list.selectedIndex !== j) {
            list.selectedIndex = j;
            list.dispatchEvent(new Event('change', {bubbles: true}));
          }
          return;
        }
      }
    } finally {
      filling = false;
    }
  }

  function setUpCopyButton(texts) {
    var button = document.getElementById('skarvel-copy-link');
    var frame = windowElement();
    if (!button || !frame) {
      return;
    }
    button.textContent = texts.copy;
    // After the window in the keyboard order, with the window's own
    // buttons when it has any.
    var bar = frame.parentNode.querySelector('.skarvel-commands');
    (bar || frame.parentNode).appendChild(button);
    button.hidden = false;
    var restore = 0;
    button.addEventListener('click', function () {
      writeFragment();
      Module['skarvelCopyText'](window.location.href).then(function () {
        button.textContent = texts.copied;
        clearTimeout(restore);
        restore = setTimeout(function () {
          button.textContent = texts.copy;
        }, COPIED_MS);
      }, function (reason) {
        console.warn('skarvel: the link could not be copied: ' + reason);
      });
    });
  }

  function start() {
    var frame = windowElement();
    if (!frame) {
      return;
    }
    // Screen readers take their voice from the page's language (the title is
    // the window's caption, set when the window is shown).
    if (frame.lang) {
      document.documentElement.lang = frame.lang;
    }
    var language = document.documentElement.lang.slice(0, 2).toLowerCase();
    setUpCopyButton(TEXTS[language] || TEXTS['en']);
    if (window.location.hash.length > 1) {
      fill(window.location.hash);
    }
    writeFragment();
    ['input', 'change', 'beforeinput'].forEach(function (type) {
      // The multi-character insertions of the window's key filter change the
      // field inside 'beforeinput' without an 'input' event.
      frame.addEventListener(type, scheduleWrite);
    });
    window.addEventListener('pagehide', writeFragment);
    // A fragment typed into the address bar, or a link to this page followed
    // from it.
    window.addEventListener('hashchange', function () {
      if (window.location.hash !== written && !errorBoxOpen()) {
        fill(window.location.hash);
        writeFragment();
      }
    });
  }

  Module['postRun'] = [].concat(Module['postRun'] || [], [start]);
})();
