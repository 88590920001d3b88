// SPDX-License-Identifier: MIT
// The browser backend of the platform: what the face's handles hold (the DOM
// element of each control and of each window) and the few DOM helpers the
// controls share. Only the backend and the web test driver include this.
#pragma once

#include "platform/platform.h"

#include <emscripten/val.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

namespace web {

using emscripten::val;

// Receives a DOM event of one of the types a control listens to. It runs
// inside the browser's event dispatch, where nothing may throw.
using DomHandler = std::function<void(const std::string& type, val event)>;

// Calls `handler` for each event of those types on the element; returns the
// registration, which Unlisten ends (the element keeps its listener, which
// then does nothing).
int Listen(const val& element, std::initializer_list<const char*> types, DomHandler handler);
void Unlisten(int registration) noexcept;

val Document();
// A new element of that tag, not yet in the document.
val CreateElement(const char* tag);
// Sets a CSS property of an element's own style.
void SetStyle(const val& element, const char* property, const std::string& value);
std::string Pixels(int value);
std::string CssColor(Color colour);
// The CSS font list of a layout font on top of the window's: only what the
// row names is set.
void ApplyFont(const val& element, const FontSpec& font,
               std::span<const std::string_view> substitutes);

// What each kind of control adds to the element the form made for it: its
// listeners, and for a picture its painting.
void ListenToEdit(Edit& edit);
void ListenToComboBox(ComboBox& combo);
void ListenToLabel(Label& label);
// Turns a label with a click handler into a link of the keyboard order.
void MakeLink(Label& label);
// The page is its own toolkit: the toolkit's texts (the error box's button)
// speak the language of the window made last, as a desktop toolkit's
// translation does. `locale` is the window row's toolkit locale ("zh_CN"),
// empty for English.
void SetToolkitLocale(std::string_view locale);
const std::string& ToolkitLocale();
// A locale name as a page's language tag: "zh_CN" -> "zh-CN".
std::string LanguageTag(std::string_view locale);
// The caption of the error box's button in the toolkit's language.
std::string OkButtonText();

// Throws std::runtime_error when the row has no drawing: the page paints
// pictures, it decodes no JPEG.
void PaintPicture(Picture& picture);

} // namespace web

namespace backend {

// A control's element and what the backend keeps beside it.
struct ControlImpl {
    emscripten::val element = emscripten::val::undefined();
    int registration = -1;
    Color fontColour; // labels
    // The hidden text a control's aria-describedby points to, if it has one.
    emscripten::val description = emscripten::val::undefined();
    ~ControlImpl();
};

struct FormImpl {
    emscripten::val frame = emscripten::val::undefined();  // the window with its caption bar
    emscripten::val client = emscripten::val::undefined(); // the client area
    std::string caption;
    bool linksInKeyboardOrder = false;
    int registration = -1;
    ~FormImpl();
};

struct ApplicationImpl {
    int openBoxes = 0;
    // Run has shown the main window: the page lives on after main().
    bool running = false;
};

} // namespace backend

} // namespace platform
