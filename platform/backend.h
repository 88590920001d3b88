// SPDX-License-Identifier: MIT
// What the toolkit-free part of the platform (platform.cpp and its
// neighbours) and a backend (platform/qt, platform/win32) need from each other
// beyond the public face.
// Only the platform's own sources include this; it names no toolkit type.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::backend {

// Defined by each backend: makes the window of the form's layout, which has
// been checked (CheckLayout), and its controls, appending their faces to
// `controls` in the order of the layout table.
FormImplPtr MakeForm(Form& form, std::vector<std::unique_ptr<Control>>& controls);

// Defined by each backend: hands an address that OpenWebAddress has already
// checked (an https URL with a host, printable ASCII only) to the desktop's
// default handler. Returns whether the desktop accepted it.
bool OpenUrlWithDesktop(const std::string& url);

// Defined by each backend: says a start notice where standard output and
// standard error cannot be seen (see ShowStartNotice). Returns false where
// they can, and the toolkit-free part writes it there.
bool ShowStartNoticeElsewhere(StartNotice kind, std::string_view title, const std::string& text);

// Defined by the toolkit-free part: the application object registers itself
// when it has been created and unregisters (nullptr) when it goes.
void SetCurrentApplication(Application* application) noexcept;

// Defined by the toolkit-free part: the text of the exception being handled
// when the program has installed no reader of its own (what(), or "Unknown
// exception"). Call it only from inside a catch block.
std::string DefaultExceptionText();

} // namespace platform::backend
