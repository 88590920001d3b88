// SPDX-License-Identifier: MIT
// The page's clipboard: the clipboard API where the browser lets the page
// use it (a served page, a user's click or key), else the text selected in a
// hidden field and copied, as a page opened from disk may still do. Resolves
// when the text is on the clipboard, rejects when neither way worked.
Module['skarvelCopyText'] = function (text) {
  function bySelection() {
    var scratch = document.createElement('textarea');
    scratch.value = text;
    scratch.setAttribute('readonly', '');
    scratch.setAttribute('aria-hidden', 'true');
    scratch.style.position = 'fixed';
    scratch.style.opacity = '0';
    var focused = document.activeElement;
    document.body.appendChild(scratch);
    scratch.select();
    var done = false;
    try {
      done = document.execCommand('copy');
    } catch (e) {
      done = false;
    }
    scratch.remove();
    // The focus goes back where the user had it.
    if (focused && focused !== document.body && focused.focus) {
      focused.focus();
    }
    return done ? Promise.resolve() : Promise.reject(new Error('copy refused'));
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    return navigator.clipboard.writeText(text).catch(bySelection);
  }
  return bySelection();
};

// The window's copy: a refusal is reported as the window's failures are, in
// its error box (Module.skarvelCopyRefused).
Module['skarvelCopy'] = function (text) {
  Module['skarvelCopyText'](text).catch(function () {
    Module['skarvelCopyRefused']();
  });
};
