// SPDX-License-Identifier: MIT
// The smallest program a page can start: it puts one element where the
// calculator puts its window, so that the page's start-up timing marks the
// same moment. The calculator's time to a ready page is held against it.
#include <emscripten/emscripten.h>

int main() {
    EM_ASM(document.getElementById('skarvel').appendChild(document.createElement('div')));
    return 0;
}
