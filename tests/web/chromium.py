# SPDX-License-Identifier: MIT
"""Headless Chromium under selenium, as the page's tests start it, and the
screens they emulate."""

import collections

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# A screen: its size in CSS pixels, device pixels per CSS pixel, and whether
# it is a touch screen (a phone's or a tablet's browser: the page's viewport
# as its <meta name="viewport"> asks, touch events).
Screen = collections.namedtuple('Screen', 'name width height ratio touch')

SCREENS = {
    'phone': Screen('phone', 390, 844, 3, True),
    'tablet': Screen('tablet', 768, 1024, 2, True),
    'desktop': Screen('desktop', 1280, 800, 1, False),
}


def start_chromium(languages='en-US', scale=1):
    """A headless Chromium whose user prefers `languages` (comma-separated),
    on a screen with `scale` device pixels per CSS pixel."""
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu',
                     '--disable-dev-shm-usage', '--window-size=1280,800',
                     f'--force-device-scale-factor={scale}', f'--lang={languages.split(",")[0]}'):
        options.add_argument(argument)
    options.add_experimental_option('prefs', {'intl.accept_languages': languages})
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def emulate(browser, width, height, ratio, touch):
    """Makes the browser's page as wide and high as a screen of that size,
    pixel ratio and touch, as the DevTools' device emulation does; a change
    applies to the open page at once (a rotation, a move to another
    screen)."""
    browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': touch})
    browser.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                            {'enabled': touch, 'maxTouchPoints': 5 if touch else 1})


def emulate_screen(browser, screen):
    emulate(browser, screen.width, screen.height, screen.ratio, screen.touch)
