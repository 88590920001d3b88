# SPDX-License-Identifier: MIT
"""Headless Chromium under selenium, as the page's tests start it."""

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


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
