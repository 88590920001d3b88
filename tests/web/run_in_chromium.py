#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs a test program built as a page in headless Chromium.

    run_in_chromium.py [--env NAME=value]... [--timeout SECONDS] [--screen NAME]
                       PAGE [ARGUMENT]...

Loads PAGE from disk with the arguments and environment in its address,
prints the program's output as it comes, and exits with the program's exit
status (1 when the page never finishes, 134 when it aborts). With --screen
(phone, tablet) the page runs on that emulated screen with the calculator
page's own style sheet, so that its windows take the arrangement the page
gives them there."""

import argparse
import json
import pathlib
import re
import sys
import time
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from chromium import SCREENS, emulate_screen, start_chromium  # noqa: E402

PAGE_SHELL = pathlib.Path(__file__).resolve().parents[2] / 'platform' / 'web' / 'shell.html'

# Puts the style sheet into the page once its <head> is read (after the test
# page's own style, which it overrides) and before any script of its <body>
# runs.
ADD_STYLE = '''
new MutationObserver(function (changes, observer) {
  if (!document.body) return;
  observer.disconnect();
  var style = document.createElement('style');
  style.textContent = %s;
  document.head.appendChild(style);
}).observe(document, {childList: true, subtree: true});
'''


def page_style():
    """The style sheet of the calculator's page (platform/web/shell.html)."""
    found = re.search(r'<style>(.*?)</style>', PAGE_SHELL.read_text(encoding='utf-8'), re.S)
    if found is None:
        raise SystemExit(f'run_in_chromium: no <style> in {PAGE_SHELL}')
    return found.group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--env', action='append', default=[], metavar='NAME=value')
    parser.add_argument('--timeout', type=float, default=1100)
    parser.add_argument('--screen', choices=sorted(SCREENS))
    parser.add_argument('page')
    parser.add_argument('arguments', nargs=argparse.REMAINDER)
    options = parser.parse_args()

    page = pathlib.Path(options.page).resolve()
    if not page.is_file():
        print(f'run_in_chromium: no page {page}', file=sys.stderr)
        return 2
    for entry in options.env:
        if '=' not in entry:
            print(f'run_in_chromium: --env wants NAME=value, not {entry!r}', file=sys.stderr)
            return 2
    query = urllib.parse.urlencode([('arg', a) for a in options.arguments] +
                                   [('env', e) for e in options.env])
    browser = start_chromium()
    try:
        if options.screen is not None:
            emulate_screen(browser, SCREENS[options.screen])
            browser.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {
                'source': ADD_STYLE % json.dumps(page_style())})
        # A test program runs in one call from the page's event loop, which
        # answers the runner's questions only when it is done.
        browser.set_script_timeout(options.timeout)
        browser.get(page.as_uri() + ('?' + query if query else ''))
        if options.screen is not None:
            # The page is as wide as the screen (its viewport follows the
            # device), so the windows take the narrow arrangement.
            width = browser.execute_script('return window.innerWidth;')
            if width != SCREENS[options.screen].width:
                print(f'run_in_chromium: the page is {width} px wide on the {options.screen}',
                      file=sys.stderr)
                return 1
        shown = 0
        deadline = time.monotonic() + options.timeout
        while True:
            state = browser.execute_script(
                'var t = window.skarvelTest;'
                'return t ? {lines: t.output.slice(arguments[0]), status: t.status} : null;',
                shown)
            if state is not None:
                for line in state['lines']:
                    print(line, flush=True)
                shown += len(state['lines'])
                if state['status'] is not None:
                    return int(state['status'])
            if time.monotonic() > deadline:
                print(f'run_in_chromium: {page.name} did not finish in {options.timeout:.0f} s',
                      file=sys.stderr)
                return 1
            time.sleep(0.2)
    finally:
        browser.quit()


if __name__ == '__main__':
    sys.exit(main())
