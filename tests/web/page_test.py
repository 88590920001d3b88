#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page from outside: the folder's index.html opened in headless Chromium
from disk and from a static server on 127.0.0.1, and used as a user does
(typing, picking a class, pasting, the error dialog, the link, the screw in
the page's address and "Copy link") in both languages, the language chosen by
the browser's languages and by ?lang= (a language tag; one naming neither
language passed over with a warning in the console); served once, then opened
again with the network cut; and on a phone's and a tablet's screen (emulated,
with touch) where the page arranges the window for the screen: sizes of what
is read and tapped, no sideways scrolling, what was typed kept through
rotations and resizes, the table painted again for a new pixel ratio.

    page_test.py FOLDER

Exits with 0 when every check passed; each failed check is reported."""

import contextlib
import functools
import http.server
import json
import math
import pathlib
import sys
import threading

from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from chromium import SCREENS, emulate, emulate_screen, start_chromium  # noqa: E402

TITLE = 'SkarvelV1.0'
NOT_A_NUMBER = ' is not a valid floating point value.'

# What the window says in each language: accessible names of some controls.
NAMES = {
    'zh': {'edtL': '螺纹部长度', 'edtST': '标准扭矩', 'edtTVK': '扭矩变动值（kgf·cm）',
           'img1': '扭矩变动率容许值表', 'grp1': '输入区'},
    'en': {'edtL': 'Thread length', 'edtST': 'Standard torque',
           'edtTVK': 'Torque variation (kgf·cm)', 'img1': 'Permissible torque variation rates',
           'grp1': 'Input'},
}

# The error box's button: the page is its own toolkit, and says what a
# desktop's message box says in the window's language.
OK_BUTTON = {'zh': '确定', 'en': 'OK'}

# (language shown, the browser's languages, the address's query)
LANGUAGE_CASES = [
    ('zh', 'zh-CN,zh', ''),
    ('en', 'en-US,en', ''),
    ('en', 'zh-CN,zh', '?lang=en'),
    ('zh', 'en-US,en', '?lang=zh'),
]

# ?lang= takes a language tag as SKARVEL_LANG does; one naming neither
# language is passed over with one warning in the console only, the browser's
# languages deciding. (language shown, the browser's languages, the address's
# query, the console's warnings)
PASSED_OVER = ('skarvel: warning: ?lang: unknown language "de" (use zh or en); '
               "following the system's languages")
TAG_CASES = [
    ('zh', 'en-US,en', '?lang=zh-CN', []),
    ('zh', 'en-US,en', '?lang=ZH', []),
    ('en', 'zh-CN,zh', '?lang=en-GB', []),
    ('zh', 'en-US,en', '?lang=zh-Hans', []),
    ('zh', 'zh-CN,zh', '?lang=de', [PASSED_OVER]),
    ('en', 'en-US,en', '?lang=de', [PASSED_OVER]),
    ('zh', 'zh-CN,zh', '?lang=', []),
]

START_UP = {'edtL': '1300', 'edtD': '40', 'edtBCD': '41.75', 'edtPh': '10', 'edtFa0': '3000',
            'txtLDrate': '32.5', 'txtTVrate': '±30%', 'edtST': '865 N.mm',
            'edtTV': '0.61~1.12 N.m', 'edtTVK': '6.17~11.46 Kgf.cm'}


class Checks:
    def __init__(self):
        self.failures = []
        self.where = ''

    def equal(self, what, got, expected):
        if got != expected:
            self.failures.append(f'{self.where}: {what}: got {got!r}, expected {expected!r}')


class Page:
    """The window in the browser, its controls found by their layout names."""

    def __init__(self, browser):
        self.browser = browser

    def control(self, name):
        return self.browser.find_element(By.CSS_SELECTOR, f'[data-control="{name}"]')

    def text(self, name):
        element = self.control(name)
        return element.get_attribute('value') if element.tag_name == 'input' else element.text

    def texts(self, names):
        return {name: self.text(name) for name in names}

    def classes(self):
        element = self.control('cbbPC')
        return ([o.text for o in element.find_elements(By.TAG_NAME, 'option')],
                int(element.get_property('selectedIndex')))

    def retype(self, name, text):
        """Selects the whole field and types the text key by key."""
        field = self.control(name)
        field.click()
        field.send_keys(Keys.CONTROL, Keys.END)
        field.send_keys(Keys.SHIFT, Keys.HOME)
        field.send_keys(text)

    def type_at_end(self, name, text):
        field = self.control(name)
        field.click()
        field.send_keys(Keys.END)
        field.send_keys(text)

    def paste(self, name, text):
        """Copies the text from a scratch field of the page, then pastes it
        over the whole field with Ctrl+V: a real paste, with the key filter
        on."""
        self.browser.execute_script(
            'var t = document.createElement("textarea"); t.id = "scratch";'
            't.value = arguments[0]; document.body.appendChild(t); t.select();', text)
        scratch = self.browser.find_element(By.ID, 'scratch')
        scratch.send_keys(Keys.CONTROL, 'c')
        self.browser.execute_script('document.getElementById("scratch").remove();')
        field = self.control(name)
        field.click()
        field.send_keys(Keys.CONTROL, 'a')  # discarded by the filter of the inputs
        field.send_keys(Keys.END, Keys.SHIFT, Keys.HOME)
        field.send_keys(Keys.CONTROL, 'v')


def open_page(browser, address):
    browser.get(address)
    WebDriverWait(browser, 30).until(
        lambda b: b.find_elements(By.CSS_SELECTOR, 'section.skarvel-window'))


def check_window(checks, browser, page, language):
    """The window on a desktop screen: at its layout size and places."""
    client = browser.find_element(By.CSS_SELECTOR, '.skarvel-client')
    checks.equal('client size', (client.size['width'], client.size['height']), (892, 335))
    # Centred in the page (the caption bar above the client area included).
    frame = browser.find_element(By.CSS_SELECTOR, 'section.skarvel-window').rect
    viewport = browser.execute_script('return [window.innerWidth, window.innerHeight];')
    centre = (round(frame['x'] + frame['width'] / 2), round(frame['y'] + frame['height'] / 2))
    checks.equal('window centred', all(abs(c - v / 2) <= 1 for c, v in zip(centre, viewport)), True)
    # Placed from the layout: one CSS pixel per layout pixel.
    checks.equal('place of edtL in its group', (page.control('edtL').get_property('offsetLeft'),
                                                 page.control('edtL').get_property('offsetTop')),
                 (105, 20))
    # The picture is painted for the screen's device pixels.
    canvas = page.control('img1')
    checks.equal('picture', (canvas.get_property('width'), canvas.get_property('height'),
                             canvas.get_attribute('role')), (626, 299, 'img'))
    check_content(checks, browser, page, language)


def check_content(checks, browser, page, language):
    """What the window holds and says, on any screen."""
    checks.equal('title', browser.title, TITLE)
    checks.equal('language of the window',
                 browser.find_element(By.CSS_SELECTOR, 'section.skarvel-window')
                 .get_attribute('lang')[:2], language)
    checks.equal('start-up texts', page.texts(START_UP), START_UP)
    checks.equal('start-up classes', page.classes(), (['C0', 'C1', 'C3', 'C5', 'C7'], 2))
    for name, expected in NAMES[language].items():
        checks.equal(f'accessible name of {name}', page.control(name).accessible_name, expected)
    # The unit of a field is its description; a label names its field.
    described = page.control('edtL').get_attribute('aria-describedby')
    checks.equal('description of edtL',
                 browser.find_element(By.ID, described).get_attribute('textContent'), 'mm')
    label = browser.find_element(By.CSS_SELECTOR, 'label[data-control="lbl1"]')
    checks.equal('label of edtL', label.get_attribute('for'), page.control('edtL').get_attribute('id'))
    # A touch screen offers its numeric keypad for the fields one types in.
    checks.equal('keypads', {name: page.control(name).get_attribute('inputmode')
                             for name in ('edtL', 'edtFa0', 'edtST')},
                 {'edtL': 'decimal', 'edtFa0': 'decimal', 'edtST': None})
    check_focus_ring(checks, browser, page)


def luminance(colour):
    """The relative luminance of a CSS rgb()/rgba() colour."""
    channels = [float(c) / 255 for c in colour[colour.index('(') + 1:-1].split(',')[:3]]
    linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(first, second):
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def check_focus_ring(checks, browser, page):
    """The focus ring of a field, of the class list and of the link: at least
    2 px, at least 3:1 against the control's own background and the
    window's."""
    window = page.control('grp1').value_of_css_property('background-color')
    if luminance(window) == 0:  # transparent: the client area's grey shows
        window = browser.find_element(By.CSS_SELECTOR, '.skarvel-client') \
            .value_of_css_property('background-color')
    for name in ('edtL', 'cbbPC', 'lbl17'):
        control = page.control(name)
        browser.execute_script('arguments[0].focus();', control)
        ring = browser.execute_script(
            'var s = getComputedStyle(arguments[0]);'
            'return [s.outlineStyle, parseFloat(s.outlineWidth), s.outlineColor,'
            '        s.backgroundColor];', control)
        inside = ring[3] if not ring[3].startswith('rgba(0, 0, 0, 0') else window
        checks.equal(f'focus ring of {name}',
                     (ring[0] != 'none', ring[1] >= 2, contrast(ring[2], inside) >= 3,
                      contrast(ring[2], window) >= 3), (True, True, True, True))
    browser.execute_script('document.activeElement.blur();')


# Every element of the window and of the page that shows text, with its size
# as drawn and its font size.
SHOWN = r'''
var found = [];
document.querySelectorAll('body *').forEach(function (e) {
  var own = Array.prototype.some.call(e.childNodes, function (n) {
    return n.nodeType === 3 && n.textContent.trim() !== ''; });
  var box = e.getBoundingClientRect();
  if ((own || e.matches('input, select')) && box.width > 0 && box.height > 0) {
    found.push({control: e.getAttribute('data-control') || e.tagName, tag: e.tagName,
                left: box.left, right: box.right, width: box.width, height: box.height,
                font: parseFloat(getComputedStyle(e).fontSize)});
  }
});
return found;
'''


def check_narrow(checks, browser, page, width):
    """The window arranged for a screen narrower than its layout: nothing
    beyond the right edge, fields and the class list large enough to tap and
    read, the link a tap target of its own, no small text, the table fitted
    to the width and sharp. `width` is the screen's, in CSS pixels."""
    # A phone's browser widens the page to what it holds, zoomed out: the
    # page's own width is the screen's only when nothing is wider.
    checks.equal('width of the page', browser.execute_script(
        'return [window.innerWidth, document.documentElement.scrollWidth];'), [width, width])
    shown = browser.execute_script(SHOWN)
    checks.equal('beyond the right edge',
                 [e['control'] for e in shown if e['right'] > width + 0.5 or e['left'] < -0.5], [])
    checks.equal('text below 12 px', [e['control'] for e in shown if e['font'] < 12], [])
    fields = [e for e in shown if e['tag'] in ('INPUT', 'SELECT')]
    checks.equal('fields below 40 px or 16 px text',
                 [e['control'] for e in fields if e['height'] < 40 or e['font'] < 16], [])
    checks.equal('fields', len(fields), 9)
    link = page.control('lbl17').rect
    checks.equal('link a tap target', link['width'] >= 44 and link['height'] >= 44, True)
    check_picture_sharp(checks, browser, page, 'picture')
    # The inputs and outputs first, then the table.
    checks.equal('table below the fields', page.control('img1').rect['y'] >=
                 page.control('edtTVK').rect['y'] + page.control('edtTVK').rect['height'], True)


def check_picture_sharp(checks, browser, page, what):
    """The table fills the width it is shown at with a canvas pixel per device
    pixel (once the page has painted it again)."""
    canvas = page.control('img1')
    script = ('var c = arguments[0], w = c.getBoundingClientRect().width;'
              'return [c.width, Math.ceil(w * window.devicePixelRatio - 1e-6), w];')
    try:
        WebDriverWait(browser, 5).until(
            lambda b: abs(b.execute_script(script, canvas)[0] - b.execute_script(script, canvas)[1])
            <= 1)
    except TimeoutException:
        pass
    painted, device, shown = browser.execute_script(script, canvas)
    viewport = browser.execute_script('return document.documentElement.clientWidth;')
    checks.equal(f'{what}: canvas pixels for the device pixels', abs(painted - device) <= 1, True)
    checks.equal(f'{what}: table fitted to the width', 0 < shown <= viewport, True)


# Widths a phone, a tablet or a narrow window has, up to the last one below
# the window's own width; at 900 px the window is at its layout size.
NARROW_WIDTHS = [320, 360, 390, 412, 600, 768, 800, 899]


def check_widths(checks, browser, page):
    for width in NARROW_WIDTHS:
        emulate(browser, width, 1024, 2, True)
        where = checks.where
        checks.where = f'{where}, {width} px wide'
        check_narrow(checks, browser, page, width)
        if width == 800:
            # Everything fits on a tablet held upright: no scrollbar at all.
            checks.equal('scrollbars at 800 px', browser.execute_script(
                'var d = document.documentElement;'
                'return [d.scrollWidth > d.clientWidth, d.scrollHeight > d.clientHeight];'),
                [False, False])
        checks.where = where
    emulate(browser, 900, 800, 1, False)
    client = browser.find_element(By.CSS_SELECTOR, '.skarvel-client')
    checks.equal('client size at 900 px', (client.size['width'], client.size['height']), (892, 335))
    checks.equal('no sideways scrolling at 900 px', browser.execute_script(
        'return document.documentElement.scrollWidth;'), 900)


def check_rearranging(checks, browser, page, screen):
    """Rotating the phone, and a window made wider than the layout and
    narrow again, keep what was typed and picked; the table is painted again
    for its new width and for a new pixel ratio without a resize."""
    page.retype('edtL', '1500')
    page.control('cbbPC').send_keys('C5')
    kept = page.texts(['edtL', 'txtLDrate', 'txtTVrate', 'edtTV']), page.classes()
    turns = [('turned sideways', screen.height, screen.width, screen.ratio, screen.touch),
             ('as wide as a desktop', 1280, 800, 1, False),
             ('upright again', screen.width, screen.height, screen.ratio, screen.touch)]
    for what, width, height, ratio, touch in turns:
        emulate(browser, width, height, ratio, touch)
        checks.equal(f'{what}: kept', (page.texts(['edtL', 'txtLDrate', 'txtTVrate', 'edtTV']),
                                       page.classes()), kept)
        check_picture_sharp(checks, browser, page, what)
    # Another pixel ratio, the same size: a window moved to another screen.
    for what, ratio in (('another pixel ratio', screen.ratio - 1),
                        ('the first pixel ratio again', screen.ratio)):
        emulate(browser, screen.width, screen.height, ratio, screen.touch)
        checks.equal(f'{what}: resolution queries told', browser.execute_script(
            RESOLUTION_CHANGED), True)
        check_picture_sharp(checks, browser, page, what)


# Chromium's device emulation changes the pixel ratio without telling the
# page's media query lists, as a real change of screen or zoom does; the
# page's matchMedia lists are recorded from its start, and those of a
# resolution that no longer matches are sent the change event the browser
# sends.
RECORD_QUERIES = r'''
window.skarvelQueries = [];
(function (original) {
  window.matchMedia = function (query) {
    var list = original.call(window, query);
    window.skarvelQueries.push(list);
    return list;
  };
})(window.matchMedia);
'''

RESOLUTION_CHANGED = r'''
var lists = window.skarvelQueries.filter(function (l) { return /resolution/.test(l.media); });
lists.forEach(function (l) {
  if (!l.matches) {
    l.dispatchEvent(new MediaQueryListEvent('change', {media: l.media, matches: false}));
  }
});
return lists.length > 0;
'''


def check_use(checks, browser, page, language):
    # The key filter: letters, a second point and spaces are discarded.
    page.type_at_end('edtBCD', 'a .5x')
    checks.equal('filtered typing', page.text('edtBCD'), '41.755')
    # A new torque offers the classes again, none picked yet.
    page.retype('edtBCD', '41.75')
    checks.equal('retyped', page.texts(['edtBCD', 'edtST', 'txtTVrate', 'edtTV']),
                 {'edtBCD': '41.75', 'edtST': '865 N.mm', 'txtTVrate': '----', 'edtTV': '----'})
    checks.equal('classes after retyping', page.classes(), (['C0', 'C1', 'C3', 'C5', 'C7'], -1))

    page.retype('edtPh', '5')
    checks.equal('after a new lead', page.texts(['txtLDrate', 'txtTVrate', 'edtST', 'edtTV']),
                 {'txtLDrate': '32.5', 'txtTVrate': '----', 'edtST': '611 N.mm',
                  'edtTV': '----'})
    checks.equal('classes offered', page.classes(), (['C0', 'C1', 'C3', 'C5', 'C7'], -1))
    page.control('cbbPC').send_keys('C0')  # picks by keyboard
    checks.equal('rate of C0', page.text('txtTVrate'), '±20%')

    # Pasting bypasses the filter; what the core refuses is said in a modal
    # alert dialog with the title, the message and an OK button.
    page.paste('edtPh', 'abc')
    checks.equal('pasted text', page.text('edtPh'), 'abc')
    dialogs = browser.find_elements(By.CSS_SELECTOR, 'dialog[open]')
    checks.equal('one dialog open', len(dialogs), 1)
    if dialogs:
        dialog = dialogs[0]
        checks.equal('dialog role', dialog.get_attribute('role'), 'alertdialog')
        checks.equal('dialog is modal', browser.execute_script(
            'return arguments[0].matches(":modal");', dialog), True)
        checks.equal('dialog name', dialog.accessible_name, TITLE)
        checks.equal('dialog message', dialog.find_element(By.TAG_NAME, 'p').text,
                     "'abc'" + NOT_A_NUMBER)
        # The icon is drawn, and its alternative text is empty.
        checks.equal('dialog icon', browser.execute_script(
            'return getComputedStyle(arguments[0], "::before").content;',
            dialog.find_element(By.TAG_NAME, 'p')), '"\u00d7" / ""')
        box = dialog.rect
        checks.equal('dialog fits the screen', box['x'] >= 0 and box['x'] + box['width'] <=
                     browser.execute_script('return window.innerWidth;'), True)
        if browser.execute_script('return window.innerWidth;') < 900:
            checks.equal('dialog text below 12 px', [
                e['control'] for e in browser.execute_script(SHOWN)
                if e['font'] < 12 and e['tag'] in ('H2', 'P', 'BUTTON')], [])
            button_box = dialog.find_element(By.TAG_NAME, 'button').rect
            checks.equal('dialog button a tap target', button_box['height'] >= 44, True)
        button = dialog.find_element(By.TAG_NAME, 'button')
        checks.equal('dialog button', button.text, OK_BUTTON[language])
        button.click()
        WebDriverWait(browser, 5).until(
            lambda b: not b.find_elements(By.CSS_SELECTOR, 'dialog[open]'))

    # The link opens its address in a new tab that cannot reach back. The
    # click is recorded, and kept from leaving this machine.
    # The link carries the address its click opens, for the browser's menu
    # and a middle click; a plain click is the window's, which keeps the
    # browser from following the link's own address.
    link = page.control('lbl17')
    checks.equal('link', (link.tag_name, link.get_attribute('target'), link.get_attribute('rel'),
                          link.get_attribute('role'), link.get_attribute('href')),
                 ('a', '_blank', 'noopener', 'link', 'https://example.org/skarvel'))
    browser.execute_script(
        'window.opened = [];'
        'document.addEventListener("click", function (e) {'
        '  var a = e.target.closest("a[href]"); if (!a || e.defaultPrevented) return;'
        '  window.opened.push([a.href, a.target, a.rel]); e.preventDefault(); });')
    link.click()
    link.send_keys(Keys.ENTER)
    checks.equal('addresses opened', browser.execute_script('return window.opened;'),
                 [['https://example.org/skarvel', '_blank', 'noopener']] * 2)
    checks.equal('tabs', len(browser.window_handles), 1)


# The table's cells as the drawing places them (picture/tolerance_table.cpp's
# RateCellBox), in logical pixels: (left, top, width, height).
C3_OF_ROW_600_1000 = (186, 171, 40, 32)  # the start-up screw's cell, picked
C0_OF_ROW_600_1000 = (106, 171, 40, 32)  # offered
C3_OF_ROW_200_400 = (186, 107, 40, 32)  # in no band of the start-up screw
# Inside the bound column of the start-up screw's row (in its band) and of
# the first row (in none); inside the note (NoteCell).
IN_ROW_BAND, OUT_OF_BANDS = (26, 175), (26, 111)
NOTE_INSIDE = (130, 185)
NOTE_FILL = [255, 247, 204]
# The outlines' colours (MarkStyleOf): offered, picked.
BLUE, VERMILION = [0, 114, 178], [213, 94, 0]

# The canvas's [r, g, b] at each of a list of device pixels.
PIXELS = r'''
var context = arguments[0].getContext('2d');
return arguments[1].map(function (p) {
  return Array.from(context.getImageData(p[0], p[1], 1, 1).data).slice(0, 3); });
'''
# The device pixels darker than the table's grey in a rectangle: the black
# numbers.
DARK_PIXELS = r'''
var r = arguments[1], data = arguments[0].getContext('2d').getImageData(r[0], r[1], r[2], r[3]).data;
var dark = 0;
for (var i = 0; i < data.length; i += 4) {
  if (Math.max(data[i], data[i + 1], data[i + 2]) < 90) { ++dark; }
}
return dark;
'''
# How many of the canvas's pixels have exactly one of the colours.
COLOURED_PIXELS = r'''
var c = arguments[0], data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
var found = 0;
for (var i = 0; i < data.length; i += 4) {
  arguments[1].forEach(function (k) {
    if (data[i] === k[0] && data[i + 1] === k[1] && data[i + 2] === k[2]) { ++found; } });
}
return found;
'''


class Canvas:
    """The table's canvas read in device pixels; boxes and points are in the
    drawing's logical pixels."""

    def __init__(self, browser, page):
        self.browser = browser
        self.element = page.control('img1')
        self.scale = browser.execute_script(
            'return arguments[0].getBoundingClientRect().width * window.devicePixelRatio / 626;',
            self.element)

    def pixels(self, points):
        return self.browser.execute_script(PIXELS, self.element,
                                           [[int(x), int(y)] for x, y in points])

    def inside(self, box):
        """The first device pixels inside the frame lines of a cell (which
        cover its left and top edges and left + width, top + height), at the
        middle of each side (left, right, top, bottom), and the middle of its
        left frame line."""
        left, top, width, height = box
        s = self.scale
        x0, y0 = math.ceil((left + 1) * s - 1e-9), math.ceil((top + 1) * s - 1e-9)
        x1 = math.floor((left + width) * s + 1e-9) - 1
        y1 = math.floor((top + height) * s + 1e-9) - 1
        mx, my = (x0 + x1) // 2, (y0 + y1) // 2
        return [(x0, my), (x1, my), (mx, y0), (mx, y1)], (math.floor((left + 0.5) * s), my)

    def dark_pixels(self, box):
        """Text pixels inside a cell, away from its outline."""
        left, top, width, height = box
        s = self.scale
        margin = 4 * s  # the heaviest outline is 3 logical pixels
        return self.browser.execute_script(DARK_PIXELS, self.element, [
            int((left + 1) * s + margin), int((top + 1) * s + margin),
            int((width - 1) * s - 2 * margin), int((height - 1) * s - 2 * margin)])

    def coloured(self, colours):
        return self.browser.execute_script(COLOURED_PIXELS, self.element, colours)

    def at(self, point):
        """The device pixel of a logical pixel's middle."""
        return ((point[0] + 0.5) * self.scale, (point[1] + 0.5) * self.scale)


def check_mark_painted(checks, canvas, what):
    """The start-up screw's mark: its row tinted, each offered cell outlined
    in blue just inside its frame, the picked C3 in vermilion, the frames and
    the numbers still there, nothing on the other rows."""
    sides, frame = canvas.inside(C3_OF_ROW_600_1000)
    picked = canvas.pixels(sides + [frame])
    checks.equal(f'{what}: picked cell outlined inside its frame', picked[:4], [VERMILION] * 4)
    checks.equal(f'{what}: picked cell keeps its frame', max(picked[4]) < 180, True)
    checks.equal(f'{what}: picked cell keeps its number',
                 canvas.dark_pixels(C3_OF_ROW_600_1000) > 10, True)
    checks.equal(f'{what}: offered cell outlined',
                 canvas.pixels(canvas.inside(C0_OF_ROW_600_1000)[0]), [BLUE] * 4)
    checks.equal(f'{what}: other rows unmarked',
                 [p in (BLUE, VERMILION)
                  for p in canvas.pixels(canvas.inside(C3_OF_ROW_200_400)[0])], [False] * 4)
    band, plain = canvas.pixels([canvas.at(IN_ROW_BAND), canvas.at(OUT_OF_BANDS)])
    checks.equal(f'{what}: row band tinted blue',
                 band[0] < plain[0] and band[2] - band[0] > plain[2] - plain[0], True)


def description(browser, element):
    """The element's description as Chromium's accessibility tree has it."""
    found = browser.execute_cdp_cmd('Runtime.evaluate', {
        'expression': f'document.getElementById("{element.get_attribute("id")}")'})
    node = browser.execute_cdp_cmd('DOM.describeNode', {'objectId': found['result']['objectId']})
    tree = browser.execute_cdp_cmd('Accessibility.getPartialAXTree', {
        'backendNodeId': node['node']['backendNodeId'], 'fetchRelatives': False})
    return tree['nodes'][0].get('description', {}).get('value', '')


def list_reason(browser, page):
    """The class list's description and tool tip."""
    control = page.control('cbbPC')
    return description(browser, control), control.get_dom_attribute('title')


# The start of the picture's description for the start-up screw, and the
# reason no grade is offered for thread lengths that leave the list empty.
PLACE_SENTENCE = {
    'zh': '标准扭矩865 N·mm：600–1000档；有效螺纹长度4000 mm以下、长径比40以下；可选C0至C7级；'
          '已选C3级：±30 %',
    'en': 'Standard torque 865 N·mm: row 600–1000; thread length up to 4000 mm, L/D up to 40; '
          'grades C0 to C7 offered; C3 picked: ±30 %',
}
NO_GRADE = {
    'zh': [('2401', '无可选精度等级：有效螺纹长度4000 mm以下时，长径比（60.025）超过60。'),
           ('12000', '无可选精度等级：有效螺纹长度（12000 mm）超过10000 mm。')],
    'en': [('2401', 'No grade is offered: the L/D ratio (60.025) is above 60 for a thread length '
                    'up to 4000 mm.'),
           ('12000', 'No grade is offered: the thread length (12000 mm) is above 10000 mm.')],
}


def check_place(checks, browser, page, language, address, screen=None):
    """The screw's place on the table, the reason when no grade is offered,
    and what a screen reader is told; the mark on pages opened at the
    desktop's pixel ratios 1, 1.5 and 2 and in forced colours, or at
    `screen`'s own ratio."""
    if screen is None:
        for ratio in (1, 1.5, 2):
            emulate(browser, 1280, 800, ratio, False)
            fresh_load(browser, address)
            check_picture_sharp(checks, browser, page, f'mark at {ratio}x')
            check_mark_painted(checks, Canvas(browser, page), f'mark at {ratio}x')
        browser.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        fresh_load(browser, address)
        # Forced colours: every line in the system's highlight colour, no
        # fills.
        browser.execute_cdp_cmd('Emulation.setEmulatedMedia', {
            'features': [{'name': 'forced-colors', 'value': 'active'}]})
        try:
            WebDriverWait(browser, 5).until(
                lambda b: Canvas(b, page).coloured([BLUE, VERMILION]) == 0)
        except TimeoutException:
            pass
        canvas = Canvas(browser, page)
        picked = canvas.pixels(canvas.inside(C3_OF_ROW_600_1000)[0])
        offered = canvas.pixels(canvas.inside(C0_OF_ROW_600_1000)[0])
        band, plain = canvas.pixels([canvas.at(IN_ROW_BAND), canvas.at(OUT_OF_BANDS)])
        checks.equal('forced colours: the lines in one colour, no fills',
                     (canvas.coloured([BLUE, VERMILION]), picked == [picked[0]] * 4,
                      offered == picked, band == plain), (0, True, True, True))
        browser.execute_cdp_cmd('Emulation.setEmulatedMedia', {'features': []})
    else:
        check_mark_painted(checks, Canvas(browser, page), f'mark at {screen.ratio}x')

    checks.equal('picture description begins with the place',
                 description(browser, page.control('img1')).startswith(PLACE_SENTENCE[language]),
                 True)
    checks.equal('no reason while grades are offered', list_reason(browser, page), ('', None))
    for length, reason in NO_GRADE[language]:
        page.retype('edtL', length)
        what = f'L {length}'
        canvas = Canvas(browser, page)
        checks.equal(f'{what}: classes', page.classes(), ([], -1))
        checks.equal(f'{what}: nothing marked, the note painted',
                     (canvas.coloured([BLUE, VERMILION]), canvas.pixels([canvas.at(NOTE_INSIDE)])),
                     (0, [NOTE_FILL]))
        checks.equal(f'{what}: the reason as the list\'s description and tool tip',
                     list_reason(browser, page), (reason, reason))
        checks.equal(f'{what}: the reason in the picture\'s description',
                     reason in description(browser, page.control('img1')), True)
    page.retype('edtL', '1300')
    checks.equal('reason gone when the list has items',
                 (page.classes()[0], list_reason(browser, page)), (ALL_CLASSES, ('', None)))


# What "Copy result" puts on the clipboard for the start-up screw.
SUMMARY = {
    'zh': '螺纹部长度：1300 mm\n丝杠轴外径：40 mm\n钢球中心直径：41.75 mm\n导程：10 mm\n'
          '预压负荷：3000 N\n长径比：32.5\n标准扭矩：865 N.mm\n精度等级：C3\n扭矩变动率：±30%\n'
          '扭矩变动值：0.61~1.12 N.m\n扭矩变动值（kgf·cm）：6.17~11.46 Kgf.cm\n',
    'en': 'Thread length: 1300 mm\nShaft diameter: 40 mm\nBall centre diameter: 41.75 mm\n'
          'Lead: 10 mm\nPreload: 3000 N\nL/D ratio: 32.5\nStandard torque: 865 N.mm\n'
          'Accuracy grade: C3\nTorque variation rate: ±30%\nTorque variation: 0.61~1.12 N.m\n'
          'Torque variation (kgf·cm): 6.17~11.46 Kgf.cm\n',
}
COPY_RESULT = {'zh': '复制结果', 'en': 'Copy result'}
COPY_REFUSED = {
    'zh': '未能复制：浏览器不允许此页面写入剪贴板.',
    'en': 'Nothing was copied: the browser does not let this page write to the clipboard.',
}
SENTINEL = 'nothing copied yet'


def read_clipboard(browser, clipboard='navigator.clipboard'):
    return browser.execute_async_script(
        'var done = arguments[arguments.length - 1];'
        f'{clipboard}.readText().then(done, function (e) {{ done("refused: " + e); }});')


def wait_for_clipboard(browser, expected, clipboard='navigator.clipboard'):
    try:
        WebDriverWait(browser, 5).until(lambda b: read_clipboard(b, clipboard) == expected)
    except TimeoutException:
        pass
    return read_clipboard(browser, clipboard)


def set_clipboard(browser):
    browser.execute_async_script(
        'var done = arguments[arguments.length - 1];'
        'navigator.clipboard.writeText(arguments[0]).then(done, done);', SENTINEL)


def check_copy(checks, browser, page, language):
    """Copying the result: Alt+Shift+C wherever the focus is, and the button
    beside the window; the fields' own Ctrl+C stays, Ctrl+Shift+C is left to
    the browser; without the clipboard API a selection is copied, and a page
    that may not copy at all says so."""
    browser.execute_cdp_cmd('Browser.grantPermissions', {
        'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
    browser.set_script_timeout(10)
    for name in ('edtFa0', 'cbbPC'):
        set_clipboard(browser)
        browser.execute_script('arguments[0].focus();', page.control(name))
        ActionChains(browser).key_down(Keys.ALT).key_down(Keys.SHIFT).send_keys('c') \
            .key_up(Keys.SHIFT).key_up(Keys.ALT).perform()
        checks.equal(f'Alt+Shift+C in {name}', wait_for_clipboard(browser, SUMMARY[language]),
                     SUMMARY[language])
        checks.equal(f'Alt+Shift+C in {name}: nothing typed or picked',
                     (page.text('edtFa0'), page.classes()), ('3000', (ALL_CLASSES, 2)))

    button = browser.find_element(By.CSS_SELECTOR, 'button.skarvel-command')
    frame = browser.find_element(By.CSS_SELECTOR, 'section.skarvel-window').rect
    place = button.rect
    checks.equal('Copy result button', (button.text, button.accessible_name,
                                        button.get_attribute('title'),
                                        button.get_attribute('aria-keyshortcuts')),
                 (COPY_RESULT[language], COPY_RESULT[language], 'Alt+Shift+C', 'Alt+Shift+C'))
    checks.equal('Copy result outside the window, a tap target',
                 (place['y'] >= frame['y'] + frame['height'] or
                  place['x'] >= frame['x'] + frame['width'],
                  place['width'] >= 44 and place['height'] >= 44), (True, True))
    set_clipboard(browser)
    button.click()
    checks.equal('Copy result button copies', wait_for_clipboard(browser, SUMMARY[language]),
                 SUMMARY[language])

    # A field's own Ctrl+C, and the browser's Ctrl+Shift+C.
    field = page.control('edtL')
    field.click()
    field.send_keys(Keys.END, Keys.SHIFT, Keys.HOME)
    field.send_keys(Keys.CONTROL, 'c')
    checks.equal('Ctrl+C in a field copies its selection', wait_for_clipboard(browser, '1300'),
                 '1300')
    set_clipboard(browser)
    taken = browser.execute_script(
        'var e = new KeyboardEvent("keydown", {key: "C", code: "KeyC", ctrlKey: true,'
        '  shiftKey: true, bubbles: true, cancelable: true});'
        'arguments[0].dispatchEvent(e); return e.defaultPrevented;', field)
    checks.equal('Ctrl+Shift+C left to the browser', (taken, read_clipboard(browser)),
                 (False, SENTINEL))

    # Without the clipboard API: a selection copied.
    browser.execute_script(
        'window.realClipboard = navigator.clipboard;'
        'Object.defineProperty(navigator, "clipboard", {value: undefined, configurable: true});')
    button.click()
    checks.equal('Copy result without the clipboard API',
                 wait_for_clipboard(browser, SUMMARY[language], 'realClipboard'),
                 SUMMARY[language])
    # Neither way: the user is told in the error box.
    browser.execute_script(
        'Object.defineProperty(navigator, "clipboard", {configurable: true, value: {'
        '  writeText: function () { return Promise.reject(new Error("refused")); }}});'
        'document.execCommand = function () { return false; };')
    button.click()
    try:
        WebDriverWait(browser, 5).until(lambda b: b.find_elements(By.CSS_SELECTOR, 'dialog[open]'))
    except TimeoutException:
        pass
    dialogs = browser.find_elements(By.CSS_SELECTOR, 'dialog[open]')
    checks.equal('copy refused: said in the error box',
                 [(d.accessible_name, d.find_element(By.TAG_NAME, 'p').text) for d in dialogs],
                 [(TITLE, COPY_REFUSED[language])])
    for dialog in dialogs:
        dialog.find_element(By.TAG_NAME, 'button').click()


# The screw in the page's address: (fragment, the inputs, the ratio and
# rate shown, the classes offered and the one picked, the error box's
# message or None, the fragment the page then holds).
SCREW = ['edtL', 'edtD', 'edtBCD', 'edtPh', 'edtFa0', 'txtLDrate', 'txtTVrate', 'edtST']
ALL_CLASSES = ['C0', 'C1', 'C3', 'C5', 'C7']
LINK_CASES = [
    # The start-up screw, as a reload of the page brings it back.
    ('#L=1300&D=40&dp=41.75&Ph=10&Fa0=3000&class=C3',
     ['1300', '40', '41.75', '10', '3000', '32.5', '±30%', '865 N.mm'], (ALL_CLASSES, 2), None,
     '#L=1300&D=40&dp=41.75&Ph=10&Fa0=3000&class=C3'),
    # Another screw and class; the names in any order, the class in any case.
    ('#class=c5&Fa0=3000&Ph=10&dp=41.75&D=40&L=5000',
     ['5000', '40', '41.75', '10', '3000', '125', '±45%', '865 N.mm'], (['C3', 'C5', 'C7'], 1),
     None, '#L=5000&D=40&dp=41.75&Ph=10&Fa0=3000&class=C5'),
    # A class these values do not offer is left unpicked.
    ('#L=5000&D=40&dp=41.75&Ph=10&Fa0=3000&class=C1',
     ['5000', '40', '41.75', '10', '3000', '125', '----', '865 N.mm'], (['C3', 'C5', 'C7'], -1),
     None, '#L=5000&D=40&dp=41.75&Ph=10&Fa0=3000'),
    # Names the window does not have are ignored, missing ones keep their
    # field.
    ('#lang=en&L=100&x=1&class=C5&=3',
     ['100', '40', '41.75', '10', '3000', '2.5', '±35%', '865 N.mm'], (ALL_CLASSES, 3), None,
     '#L=100&D=40&dp=41.75&Ph=10&Fa0=3000&class=C5'),
    # A bad value is pasted as it is and refused in one error box; what
    # follows it is not applied.
    ('#L=1300&D=40&dp=41.75&Ph=1%2C5&Fa0=2000&class=C3',
     ['1300', '40', '41.75', '1,5', '3000', '32.5', '----', '865 N.mm'], (ALL_CLASSES, -1),
     "'1,5'" + NOT_A_NUMBER, '#L=1300&D=40&dp=41.75&Ph=1%2C5&Fa0=3000'),
]

COPY_LINK = {'zh': ('复制链接', '已复制链接'), 'en': ('Copy link', 'Link copied')}


def fresh_load(browser, address):
    """Loads the address as a new page, not as a jump within the one shown."""
    browser.get('about:blank')
    open_page(browser, address)


def fragment(browser):
    return browser.execute_script('return window.location.hash;')


def check_address(checks, browser, page, language, address):
    """The screw in the address: opened, followed as the user types, and
    copied."""
    checks.equal('language of the page', browser.execute_script(
        'return document.documentElement.lang;')[:2], language)
    for link, texts, classes, message, kept in LINK_CASES:
        fresh_load(browser, address + link)
        what = f'link {link}'
        checks.equal(f'{what}: texts', [page.text(name) for name in SCREW], texts)
        checks.equal(f'{what}: classes', page.classes(), classes)
        dialogs = browser.find_elements(By.CSS_SELECTOR, 'dialog')
        checks.equal(f'{what}: error boxes',
                     [d.find_element(By.TAG_NAME, 'p').text for d in dialogs],
                     [] if message is None else [message])
        for dialog in dialogs:
            dialog.find_element(By.TAG_NAME, 'button').click()
        checks.equal(f'{what}: address', fragment(browser), kept)

    # Typing rewrites the address in place: no history entry per keystroke.
    fresh_load(browser, address)
    entries = browser.execute_script('return history.length;')
    page.type_at_end('edtD', '5')
    page.retype('edtPh', '5')
    page.control('cbbPC').send_keys('C7')
    expected = '#L=1300&D=405&dp=41.75&Ph=5&Fa0=3000&class=C7'
    try:
        WebDriverWait(browser, 5).until(lambda b: fragment(b) == expected)
    except TimeoutException:
        pass
    checks.equal('address after typing', fragment(browser), expected)
    checks.equal('history after typing', browser.execute_script('return history.length;'),
                 entries)

    # "Copy link", beside the window and outside it, copies the address.
    button = browser.find_element(By.ID, 'skarvel-copy-link')
    frame = browser.find_element(By.CSS_SELECTOR, 'section.skarvel-window').rect
    place = button.rect
    checks.equal('Copy link outside the window',
                 place['y'] >= frame['y'] + frame['height'] or
                 place['x'] >= frame['x'] + frame['width'], True)
    checks.equal('Copy link size', place['width'] >= 44 and place['height'] >= 44, True)
    checks.equal('Copy link text', button.text, COPY_LINK[language][0])
    button.click()
    WebDriverWait(browser, 5).until(lambda b: button.text != COPY_LINK[language][0])
    checks.equal('Copy link says', button.text, COPY_LINK[language][1])
    browser.execute_script(
        'var t = document.createElement("textarea"); t.id = "scratch";'
        'document.body.appendChild(t); t.focus();')
    scratch = browser.find_element(By.ID, 'scratch')
    scratch.send_keys(Keys.CONTROL, 'v')
    checks.equal('copied link', scratch.get_attribute('value'), browser.current_url)
    checks.equal('copied link holds the screw', browser.current_url.endswith(expected), True)
    browser.execute_script('document.getElementById("scratch").remove();')

    # A link to another screw followed while the page is open.
    link, texts, classes, _, kept = LINK_CASES[1]
    browser.execute_script('window.location.hash = arguments[0];', link)
    try:
        WebDriverWait(browser, 5).until(lambda b: fragment(b) == kept)
    except TimeoutException:
        pass
    checks.equal('link followed: texts', [page.text(name) for name in SCREW], texts)
    checks.equal('link followed: classes', page.classes(), classes)
    checks.equal('link followed: address', fragment(browser), kept)


def console_messages(browser, level):
    """The texts the page logged at `level` ("WARNING", "SEVERE"), without
    the place of the call that Chromium puts before a console message."""
    messages = []
    for entry in browser.get_log('browser'):
        if entry['level'] != level:
            continue
        message = entry['message']
        if entry['source'] == 'console-api':
            message = json.loads(message.split(' ', 2)[2])
        messages.append(message)
    return messages


def check_language_tag(checks, folder, language, preferred, query, warnings, screen=None):
    """The window opened with a language tag in ?lang=, or with a value the
    window passes over: it opens all the same and works (on `screen`, when
    given, as that device shows it)."""
    browser = start_chromium(preferred)
    try:
        if screen is not None:
            emulate_screen(browser, screen)
        open_page(browser, (folder / 'index.html').as_uri() + query)
        page = Page(browser)
        if screen is None:
            check_window(checks, browser, page, language)
        else:
            check_content(checks, browser, page, language)
        page.retype('edtPh', '5')
        checks.equal('typing computes', page.text('edtST'), '611 N.mm')
        checks.equal('console warnings', console_messages(browser, 'WARNING'), warnings)
        checks.equal('console errors', console_messages(browser, 'SEVERE'), [])
        status = browser.find_element(By.ID, 'skarvel-status')
        checks.equal('nothing said in the page', (status.get_property('hidden'),
                                                   status.get_attribute('textContent')), (True, ''))
    finally:
        browser.quit()


@contextlib.contextmanager
def local_server(folder):
    class QuietHandler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f'http://127.0.0.1:{server.server_address[1]}/index.html'
    finally:
        server.shutdown()
        server.server_close()


def check_offline(checks, folder, language, preferred, screen=None):
    """Served once, the page comes back with the network cut: the server
    gone and the browser offline (on `screen`, when given)."""
    browser = start_chromium(preferred)
    try:
        if screen is not None:
            emulate_screen(browser, screen)
        with local_server(folder) as served:
            open_page(browser, served + LINK_CASES[1][0])
            browser.set_script_timeout(15)
            try:
                kept = browser.execute_async_script(
                    'var done = arguments[arguments.length - 1];'
                    'navigator.serviceWorker.ready.then(function () {'
                    '  if (navigator.serviceWorker.controller) { done(true); return; }'
                    '  navigator.serviceWorker.addEventListener("controllerchange",'
                    '    function () { done(true); }); });')
            except TimeoutException:
                kept = False
            checks.equal('page kept by its worker', kept, True)
            # The manifest as the browser read it.
            manifest = browser.execute_cdp_cmd('Page.getAppManifest', {})
            checks.equal('manifest errors', manifest.get('errors'), [])
            data = json.loads(manifest.get('data') or '{}')
            checks.equal('manifest', (data.get('name'), data.get('display'),
                                      [(i['src'], i['sizes']) for i in data.get('icons', [])]),
                         ('Skarvel', 'standalone', [('skarvel.png', '256x256')]))
        browser.execute_cdp_cmd('Network.enable', {})
        browser.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        browser.refresh()
        try:
            WebDriverWait(browser, 30).until(
                lambda b: b.find_elements(By.CSS_SELECTOR, 'section.skarvel-window'))
        except TimeoutException:
            checks.equal('offline: window shown', False, True)
            return
        page = Page(browser)
        checks.equal('offline: language', browser.execute_script(
            'return document.documentElement.lang;')[:2], language)
        checks.equal('offline: the screw of the address', [page.text(name) for name in SCREW],
                     LINK_CASES[1][1])
        page.retype('edtPh', '5')
        checks.equal('offline: typing computes', page.text('edtST'), '611 N.mm')
        checks.equal('offline: nothing from the network', browser.execute_script(
            'return performance.getEntriesByType("navigation")[0].transferSize;'), 0)
    finally:
        browser.quit()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = pathlib.Path(sys.argv[1]).resolve()
    if not (folder / 'index.html').is_file():
        print(f'page_test: no index.html in {folder}', file=sys.stderr)
        return 2
    checks = Checks()
    with local_server(folder) as served:
        for how, address in (('from disk', (folder / 'index.html').as_uri()), ('served', served)):
            for language, preferred, query in LANGUAGE_CASES:
                checks.where = f'{how}, {preferred}{query}'
                browser = start_chromium(preferred)
                try:
                    open_page(browser, address + query)
                    page = Page(browser)
                    check_window(checks, browser, page, language)
                    check_copy(checks, browser, page, language)
                    check_place(checks, browser, page, language, address + query)
                    fresh_load(browser, address + query)
                    check_use(checks, browser, page, language)
                    check_address(checks, browser, page, language, address + query)
                    # Nothing was asked of any other host, nothing went wrong.
                    checks.equal('console errors', console_messages(browser, 'SEVERE'), [])
                finally:
                    browser.quit()
                print(f'page_test: {checks.where}: done', flush=True)
        for language, preferred in (('zh', 'zh-CN,zh'), ('en', 'en-US,en')):
            checks.where = f'offline after a visit, {preferred}'
            check_offline(checks, folder, language, preferred)
            print(f'page_test: {checks.where}: done', flush=True)
        for language, preferred, query, warnings in TAG_CASES:
            checks.where = f'from disk, {preferred}{query}'
            check_language_tag(checks, folder, language, preferred, query, warnings)
            print(f'page_test: {checks.where}: done', flush=True)
        # On a phone and a tablet, in both languages: the window arranged for
        # the screen, used as on the desktop.
        for screen in (SCREENS['phone'], SCREENS['tablet']):
            for language, preferred, query in LANGUAGE_CASES[:2]:
                checks.where = f'from disk, {screen.name}, {preferred}'
                browser = start_chromium(preferred)
                try:
                    emulate_screen(browser, screen)
                    browser.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                            {'source': RECORD_QUERIES})
                    open_page(browser, (folder / 'index.html').as_uri())
                    page = Page(browser)
                    try:
                        check_content(checks, browser, page, language)
                        check_narrow(checks, browser, page, screen.width)
                        check_copy(checks, browser, page, language)
                        check_place(checks, browser, page, language,
                                    (folder / 'index.html').as_uri(), screen)
                        fresh_load(browser, (folder / 'index.html').as_uri())
                        check_use(checks, browser, page, language)
                        check_rearranging(checks, browser, page, screen)
                        if screen.name == 'phone':
                            check_widths(checks, browser, page)
                        # The screw's link works the same on the device.
                        check_address(checks, browser, page, language,
                                      (folder / 'index.html').as_uri())
                    except WebDriverException as error:
                        # A control out of reach (off the screen, under
                        # another) ends this session's checks, not the others'.
                        checks.failures.append(f'{checks.where}: {error.__class__.__name__}: '
                                               f'{error.msg}')
                    checks.equal('console errors', console_messages(browser, 'SEVERE'), [])
                finally:
                    browser.quit()
                print(f'page_test: {checks.where}: done', flush=True)
            # Kept for offline use, and opened with a language tag, on the
            # device too.
            for language, preferred, query in LANGUAGE_CASES[:2]:
                checks.where = f'offline after a visit, {screen.name}, {preferred}'
                check_offline(checks, folder, language, preferred, screen)
                print(f'page_test: {checks.where}: done', flush=True)
            for language, preferred, query, warnings in (TAG_CASES[0], TAG_CASES[4]):
                checks.where = f'from disk, {screen.name}, {preferred}{query}'
                check_language_tag(checks, folder, language, preferred, query, warnings, screen)
                print(f'page_test: {checks.where}: done', flush=True)
    for failure in checks.failures:
        print(f'FAILED {failure}')
    print('page_test: ' + ('all checks passed' if not checks.failures
                           else f'{len(checks.failures)} checks failed'))
    return 1 if checks.failures else 0


if __name__ == '__main__':
    sys.exit(main())
