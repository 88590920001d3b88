// SPDX-License-Identifier: MIT
// The controls of the Win32 backend as the window procedure sees them.
#pragma once

#include "platform/win32/win32.h"

#include <memory>

namespace platform::backend {

// The backend state of a row before its window exists: its form, its group
// box (nullptr for the window) and, for a picture, the decoded pixels. Throws
// what is wrong with the row's own data.
std::unique_ptr<ControlImpl> PrepareControl(FormImpl& form, const ControlRow& row,
                                            ControlImpl* group);

// Creates the native control of a prepared row and its face object. The new
// window goes to the end of the window's child order. `groupRow` is the row of
// the group box the row names as its parent (nullptr for the window).
std::unique_ptr<Control> CreateControl(std::unique_ptr<ControlImpl> impl, const ControlRow& row,
                                       const ControlRow* groupRow, int id);

// Moves, sizes and sets the font of a control for the form's resolution.
void PlaceControl(ControlImpl& control);

// A label that has a click handler by now is a link, which the keyboard
// reaches with Tab after the window's other controls (the handlers are bound
// after the controls are made, so the form asks when it is shown).
void UpdateKeyboardAccess(ControlImpl& control);

// The backend state of one of our controls, or nullptr for any other window.
ControlImpl* ControlOf(HWND hwnd);

// A WM_COMMAND notification from a control.
void ControlCommand(ControlImpl& control, UINT notification);

// WM_CTLCOLORSTATIC: the colours of labels, static texts, group boxes and
// read-only edits. Returns the background brush.
LRESULT ControlColours(ControlImpl& control, HDC dc);

// WM_DRAWITEM of a picture.
void DrawPicture(const ControlImpl& control, const DRAWITEMSTRUCT& item);

} // namespace platform::backend
