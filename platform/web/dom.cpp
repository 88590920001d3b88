// SPDX-License-Identifier: MIT
#include "platform/web/dom.h"

#include <emscripten/bind.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace platform::web {

namespace {

// One list for the whole page, shared by Listen, Unlisten and DeliverEvent. It only grows, so an
// index handed out once stays valid.
std::vector<DomHandler>& Handlers() {
    static std::vector<DomHandler> handlers;
    return handlers;
}

// Called by events.js for every event a control listens to. The browser's
// frames are below: nothing may unwind into them.
void DeliverEvent(int registration, const std::string& type, val event) {
    std::vector<DomHandler>& handlers = Handlers();
    if (registration < 0 || static_cast<std::size_t>(registration) >= handlers.size()) {
        return;
    }
    // A copy: the handler may end its own registration (a window closing).
    const DomHandler handler = handlers[static_cast<std::size_t>(registration)];
    // Unlisten leaves an empty function in the slot, and calling one would throw
    // std::bad_function_call.
    if (handler) {
        Dispatch([&] { handler(type, std::move(event)); });
    }
}

std::string QuotedFamily(std::string_view family) {
    std::string quoted = "\"";
    for (const char c : family) {
        // A bare quote would end the CSS string early, so quotes and backslashes get a backslash:
        // a"b becomes "a\"b".
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

int Listen(const val& element, std::initializer_list<const char*> types, DomHandler handler) {
    std::vector<DomHandler>& handlers = Handlers();
    handlers.push_back(std::move(handler));
    // The registration is the handler's index: the first call returns 0, which leaves -1 free for
    // "none". The handler is stored before the listener is attached, so an event always finds it.
    const int registration = static_cast<int>(handlers.size() - 1);
    val names = val::array();
    for (const char* type : types) {
        names.call<void>("push", val(type));
    }
    val::module_property("skarvelListen")(element, registration, names);
    return registration;
}

void Unlisten(int registration) noexcept {
    std::vector<DomHandler>& handlers = Handlers();
    // A control that never listened still passes -1 here from its destructor; the range test makes
    // that a no-op.
    if (registration >= 0 && static_cast<std::size_t>(registration) < handlers.size()) {
        // Emptied, not erased: erasing would shift later handlers to indices their elements do not
        // know.
        handlers[static_cast<std::size_t>(registration)] = nullptr;
    }
}

namespace {

std::string& CurrentToolkitLocale() {
    static std::string locale;
    return locale;
}

} // namespace

void SetToolkitLocale(std::string_view locale) {
    CurrentToolkitLocale() = std::string(locale);
}

const std::string& ToolkitLocale() {
    return CurrentToolkitLocale();
}

std::string LanguageTag(std::string_view locale) {
    std::string tag(locale);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

// Matches by prefix, so "zh_CN" and "zh_TW" both count; an empty locale gives "OK".
std::string OkButtonText() {
    // What the desktop's message boxes say on a Chinese system.
    return ToolkitLocale().starts_with("zh") ? "确定" : "OK";
}

val Document() {
    return val::global("document");
}

val CreateElement(const char* tag) {
    return Document().call<val>("createElement", val(tag));
}

// The property takes its CSS spelling, such as "font-size", because setProperty ignores the
// camel-case form.
void SetStyle(const val& element, const char* property, const std::string& value) {
    element["style"].call<void>("setProperty", val(property), val(value));
}

std::string Pixels(int value) {
    return std::to_string(value) + "px";
}

std::string CssColor(Color colour) {
    // Room for '#', six hex digits and the terminator, which holds while each component is at most
    // 255; 255, 128, 0 gives "#ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

void ApplyFont(const val& element, const FontSpec& font,
               std::span<const std::string_view> substitutes) {
    if (!font.family.empty()) {
        // The layout's families were made for Windows; the language's
        // stand-ins follow where the browser's system lacks them.
        std::string families = QuotedFamily(font.family);
        for (const std::string_view substitute : substitutes) {
            families += ", " + QuotedFamily(substitute);
        }
        // The browser tries the families from left to right. The generic sans-serif stays
        // unquoted, since in quotes it would name an actual font.
        SetStyle(element, "font-family", families + ", sans-serif");
    }
    if (font.points > 0) {
        SetStyle(element, "font-size", std::to_string(font.points) + "pt");
    }
    // False sets nothing, so it does not clear an underline set earlier.
    if (font.underline) {
        SetStyle(element, "text-decoration", "underline");
    }
}

} // namespace platform::web

// Makes DeliverEvent callable from JavaScript; the listening script receives only a registration
// number and hands it back here.
EMSCRIPTEN_BINDINGS(skarvel_platform_events) {
    emscripten::function("skarvelEvent", &platform::web::DeliverEvent);
}
