// SPDX-License-Identifier: MIT
// The windows' objects for assistive technology (accessible.cpp).
#pragma once

#include "platform/win32/win32.h"

#include <optional>
#include <string>

namespace platform::backend {

// Posted to a link label to open it as a click would (the default action a
// screen reader asks for).
constexpr UINT kOpenLinkMessage = WM_APP + 1;

// What a screen reader is told about a window, beyond what the system's
// standard object for its window class says.
struct AccessibleFacts {
    std::string name;
    std::string description;
    long role = 0;         // ROLE_SYSTEM_*
    bool hasValue = false; // else the standard object's value
    std::string value;
    long states = 0;                   // STATE_SYSTEM_* added to the standard ones
    bool opensAsDefaultAction = false; // the default action posts kOpenLinkMessage
};

// The description of a window as it is now; nothing once the window is gone.
using DescribeFn = std::optional<AccessibleFacts> (*)(HWND);

// WM_GETOBJECT of a window: true with the message's result when the question
// is about the window's client area and oleacc.dll is there; false leaves
// the message to the window class.
bool AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, DescribeFn describe, LRESULT& result);

} // namespace platform::backend
