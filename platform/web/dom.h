// SPDX-License-Identifier: MIT
// The browser backend of the platform: what the face's handles hold (the DOM
// element of each control and of each window) and the few DOM helpers the
// controls share. Only the backend and the web test driver include this.
#pragma once

#include "platform/platform.h"

#include <emscripten/val.h>

#include <functional>
#include <initializer_list>
#include <memory>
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

// The id of a control's element: each window's ids carry the window's own
// number, since tests make several windows one after another in one page.
std::string ElementId(int form, std::string_view name);

// What the form needs of one kind of control: the tag of its element, its
// face, and what the kind adds to the element once the form has made and
// placed it (its text, attributes and listeners). A new kind is one entry.
struct ControlKindTraits {
    const char* (*tag)(const ControlRow& row) = nullptr;
    std::unique_ptr<Control> (*makeFace)(const ControlRow& row,
                                         backend::ControlImplPtr impl) = nullptr;
    // `form` is the number ElementId takes.
    void (*setup)(Control& control, int form) = nullptr;
    // Named with aria-label by the form (a <label> names its control instead).
    bool takesAccessibleName = true;
    // Reached with Tab by the browser, unless the form takes it out of the
    // keyboard order.
    bool focusable = true;
};

const ControlKindTraits& PictureTraits();
const ControlKindTraits& LabelTraits();
const ControlKindTraits& GroupBoxTraits();
const ControlKindTraits& EditTraits();
const ControlKindTraits& StaticTextTraits();
const ControlKindTraits& ComboBoxTraits();

// Throws std::runtime_error for a kind no entry describes.
const ControlKindTraits& TraitsOf(const ControlRow& row);

// The form's commands: a button for each beside the window, and their
// shortcuts taken from the keys of the whole page.
void MakeCommands(Form& form, backend::FormImpl& impl);

// Turns a label with a click handler into a link of the keyboard order.
void MakeLink(Label& label);
void ListenToLabel(Label& label);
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

} // namespace web

namespace backend {

// A control's element and what the backend keeps beside it.
struct ControlImpl {
    emscripten::val element = emscripten::val::undefined();
    int registration = -1;
    Color fontColour; // labels
    // The hidden text a control's aria-describedby points to, if it has one.
    emscripten::val description = emscripten::val::undefined();
    // A picture's drawing without its mark, painted once for a scale (see
    // picture.cpp); none until a mark is painted.
    emscripten::val drawing = emscripten::val::undefined();
    ~ControlImpl();
};

struct FormImpl {
    emscripten::val frame = emscripten::val::undefined();  // the window with its caption bar
    emscripten::val client = emscripten::val::undefined(); // the client area
    // The window's commands as buttons beside it, put into the page with it
    // (see command.cpp).
    emscripten::val commands = emscripten::val::undefined();
    std::string caption;
    bool linksInKeyboardOrder = false;
    int registration = -1; // the commands' buttons and the page's keys
    // Ends the listening to the page's keys.
    emscripten::val stopKeys = emscripten::val::undefined();
    ~FormImpl();
};

struct ApplicationImpl {
    int openBoxes = 0;
    // Run has shown the main window: the page lives on after main().
    bool running = false;
};

} // namespace backend

} // namespace platform
