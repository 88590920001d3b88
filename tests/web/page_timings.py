#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Timings of the page in headless Chromium, printed as table rows.

    page_timings.py PAGE_FOLDER EMPTY_PAGE_FOLDER [--keystrokes N] [--loads N]

- a keystroke to all texts updated: N keystrokes (a digit typed at the end of
  the shaft diameter and of the ball centre diameter, then deleted), each
  timed with performance.now() around the browser's events of one keystroke,
  which the window handles to the end before they return;
- the time to a ready page (the window in the page) from disk, the median of
  several loads, beside the same for an empty Emscripten page;
- the page's size, gzipped;
- with --screenshot, the window as it first shows.

Exits with 1 when a keystroke's median exceeds 2 ms or the page gzipped its
budget (SIZE_BUDGET_KB)."""

import argparse
import gzip
import pathlib
import statistics
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from chromium import start_chromium  # noqa: E402

KEYSTROKE_BUDGET_MS = 2.0
# The page gzipped, a guard against what would make it heavy again. The page
# weighed 154 KB under a guard of 155 KB; the screw's place on the table, the
# reason no grade is offered and copying the result are about 9 KB of code of
# their own (their painting, sentences, command and clipboard, inlined as
# base64 with the rest), which takes it to about 163 KB: the guard is the
# next 5 KB above that.
SIZE_BUDGET_KB = 165

# One keystroke as the browser delivers it: keydown, beforeinput, the edit,
# input; timed from the key to the return of the last event.
KEYSTROKES = r'''
var field = document.querySelector(arguments[0]);
var count = arguments[1];
var times = [];
function stroke(key, inputType, data, edit) {
  var start = performance.now();
  field.dispatchEvent(new KeyboardEvent('keydown', {key: key, bubbles: true, cancelable: true}));
  if (field.dispatchEvent(new InputEvent('beforeinput',
        {inputType: inputType, data: data, bubbles: true, cancelable: true}))) {
    edit();
    field.dispatchEvent(new InputEvent('input', {inputType: inputType, data: data, bubbles: true}));
  }
  times.push(performance.now() - start);
}
for (var i = 0; i < count; ++i) {
  var digit = String(i % 10);
  stroke(digit, 'insertText', digit, function () { field.value += digit; });
  stroke('Backspace', 'deleteContentBackward', null,
         function () { field.value = field.value.slice(0, -1); });
}
return times;
'''


def ready_time(browser, address):
    browser.get(address)
    WebDriverWait(browser, 30).until(lambda b: b.execute_script(
        'return performance.getEntriesByName("skarvel-shown").length > 0;'))
    return browser.execute_script(
        'return performance.getEntriesByName("skarvel-shown")[0].startTime;')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('page')
    parser.add_argument('empty')
    parser.add_argument('--keystrokes', type=int, default=1000)
    parser.add_argument('--loads', type=int, default=7)
    parser.add_argument('--screenshot', metavar='PNG',
                        help='also save the window as it first shows (docs/screenshot-web.png)')
    options = parser.parse_args()
    page = pathlib.Path(options.page).resolve() / 'index.html'
    empty = pathlib.Path(options.empty).resolve() / 'index.html'

    browser = start_chromium()
    try:
        loads = [ready_time(browser, page.as_uri()) for _ in range(options.loads)]
        empty_loads = [ready_time(browser, empty.as_uri()) for _ in range(options.loads)]
        ready_time(browser, page.as_uri())
        if options.screenshot:
            browser.find_element(By.CSS_SELECTOR, 'section.skarvel-window').screenshot(
                options.screenshot)
        times = []
        for field in ('edtD', 'edtBCD'):
            # Each field's changes recompute the texts that depend on it.
            times += browser.execute_script(KEYSTROKES, f'[data-control="{field}"]',
                                            options.keystrokes // 2)
        status = browser.find_element(By.ID, 'skarvel-status').text
        if status:
            print(f'page_timings: the page said: {status}', file=sys.stderr)
            return 1
    finally:
        browser.quit()

    size = len(gzip.compress(page.read_bytes(), 9))
    times.sort()
    median = statistics.median(times)
    p99 = times[int(len(times) * 0.99) - 1]
    print(f'| Page size (index.html, gzip -9) | {size / 1024:.0f} KB | ≤ {SIZE_BUDGET_KB} KB |')
    print(f'| Keystroke to all texts updated ({len(times)} keystrokes) | '
          f'median {median:.3f} ms, 99th percentile {p99:.3f} ms, max {times[-1]:.3f} ms | < 2 ms |')
    print(f'| Time to a ready page from disk (median of {options.loads}) | '
          f'{statistics.median(loads):.0f} ms (empty Emscripten page: '
          f'{statistics.median(empty_loads):.0f} ms) | |')
    failed = median > KEYSTROKE_BUDGET_MS or size > SIZE_BUDGET_KB * 1024
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
