#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Screenshots of the page on a phone and a tablet (emulated, with touch), in
both languages, of the whole page from the top:

    page_screenshots.py PAGE_FOLDER OUTPUT_FOLDER

writes screenshot-web-phone.png, screenshot-web-phone-en.png,
screenshot-web-tablet.png and screenshot-web-tablet-en.png (docs/ holds
them). The phone's is taken at two device pixels per CSS pixel and the
tablet's at one, to keep the files small."""

import pathlib
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from chromium import SCREENS, emulate, start_chromium  # noqa: E402

# (file name, screen, pixel ratio of the picture, the browser's languages)
SHOTS = [
    ('screenshot-web-phone.png', 'phone', 2, 'zh-CN,zh'),
    ('screenshot-web-phone-en.png', 'phone', 2, 'en-US,en'),
    ('screenshot-web-tablet.png', 'tablet', 1, 'zh-CN,zh'),
    ('screenshot-web-tablet-en.png', 'tablet', 1, 'en-US,en'),
]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    page = pathlib.Path(sys.argv[1]).resolve() / 'index.html'
    output = pathlib.Path(sys.argv[2]).resolve()
    for name, screen_name, ratio, languages in SHOTS:
        screen = SCREENS[screen_name]
        browser = start_chromium(languages)
        try:
            emulate(browser, screen.width, screen.height, ratio, screen.touch)
            browser.get(page.as_uri())
            WebDriverWait(browser, 30).until(
                lambda b: b.find_elements(By.CSS_SELECTOR, 'section.skarvel-window'))
            # The whole page: as high as what it holds.
            height = browser.execute_script('return document.documentElement.scrollHeight;')
            emulate(browser, screen.width, max(height, screen.height), ratio, screen.touch)
            browser.save_screenshot(str(output / name))
        finally:
            browser.quit()
        print(f'page_screenshots: {output / name}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
