// SPDX-License-Identifier: MIT
// The clipboard of the page (clipboard.js). The browser writes it after the
// call has returned, so a refusal cannot be thrown from CopyToClipboard: it
// comes back later and is reported as a handler's failure is, in the error
// box.
#include "platform/web/dom.h"

#include <emscripten/bind.h>

#include <stdexcept>
#include <string>

namespace platform {

namespace web {

namespace {

// In the window's language, as the error box's button is. The window's error
// box ends every message with its full stop.
std::string RefusedText() {
    return ToolkitLocale().starts_with("zh")
               ? "未能复制：浏览器不允许此页面写入剪贴板"
               : "Nothing was copied: the browser does not let this page write to the clipboard.";
}

void CopyRefused() {
    Dispatch([] { throw std::runtime_error(RefusedText()); });
}

} // namespace

} // namespace web

void CopyToClipboard(std::string_view text) {
    // Lines end in "\n" in a browser too; it converts them for its system.
    web::val::module_property("skarvelCopy")(std::string(text));
}

} // namespace platform

EMSCRIPTEN_BINDINGS(skarvel_platform_clipboard) {
    emscripten::function("skarvelCopyRefused", &platform::web::CopyRefused);
}
