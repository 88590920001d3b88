// SPDX-License-Identifier: MIT
// The controls of the Win32 backend: the plumbing every control shares
// (control.cpp) and what each kind adds to it (edit.cpp, label.cpp, ...), as
// the form and its window procedure see them.
#pragma once

#include "platform/win32/accessible.h"
#include "platform/win32/win32.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <string>

namespace platform::backend {

// What a kind of control is on Windows, beyond the plumbing every control
// shares: the native window it is made of and its answers to the messages the
// form passes on. Each kind's file defines one; a control holds its kind's
// from the moment its row is prepared. A hook left null does the common thing.
struct ControlKindTraits {
    // The native window class and the styles beyond WS_CHILD | WS_VISIBLE.
    const wchar_t* windowClass = L"STATIC";
    DWORD (*style)(const ControlRow& row) = nullptr;
    DWORD exStyle = 0;
    // Whether the row's text is the window's initial text.
    bool showsRowText = true;
    // Whether the keyboard works in it: a tab stop when the row has a tab order.
    bool takesKeyboard = false;
    // The window is as high as this many rows more than its layout row (the
    // open list of a drop-down list).
    int extraRows = 0;
    // The subclass procedure of the kind, beside the accessible one.
    SUBCLASSPROC subclass = nullptr;

    // The face object of the kind over the control's backend state.
    std::unique_ptr<Control> (*makeFace)(const ControlRow& row, ControlImplPtr impl) = nullptr;
    // Before the window exists: what the row's data gives (a picture's pixels).
    void (*prepare)(ControlImpl& control, const ControlRow& row) = nullptr;
    // After the font has been set, at the form's resolution.
    void (*fontSet)(ControlImpl& control, const ControlRow& row) = nullptr;
    // Before the window is shown, once the handlers are bound.
    void (*beforeShow)(ControlImpl& control) = nullptr;
    // A WM_COMMAND notification.
    void (*command)(ControlImpl& control, UINT notification) = nullptr;
    // WM_CTLCOLORSTATIC: sets the colours and returns the background brush.
    LRESULT (*colours)(ControlImpl& control, HDC dc) = nullptr;
    // WM_DRAWITEM of an owner-drawn control.
    void (*drawItem)(const ControlImpl& control, const DRAWITEMSTRUCT& item) = nullptr;
    // What a screen reader is told beyond the name and the description.
    void (*describe)(const Control& control, AccessibleFacts& facts) = nullptr;
};

// The kinds, one in each kind's file.
extern const ControlKindTraits kPictureTraits;
extern const ControlKindTraits kLabelTraits;
extern const ControlKindTraits kGroupBoxTraits;
extern const ControlKindTraits kEditTraits;
extern const ControlKindTraits kStaticTextTraits;
extern const ControlKindTraits kComboBoxTraits;

// The subclass id of a kind's own subclass procedure.
inline constexpr UINT_PTR kKindSubclassId = 1;

// The backend state of a row before its window exists: its form, its group
// box (nullptr for the window) and what the kind takes from the row's data.
// Throws what is wrong with the row's own data.
ControlImplPtr PrepareControl(FormImpl& form, const ControlRow& row, ControlImpl* group);

// Creates the native control of a prepared row and its face object. The new
// window goes to the end of the window's child order. `groupRow` is the row of
// the group box the row names as its parent (nullptr for the window).
std::unique_ptr<Control> CreateControl(ControlImplPtr impl, const ControlRow& row,
                                       const ControlRow* groupRow, int id);

// Moves, sizes and sets the font of a control for the form's resolution.
void PlaceControl(ControlImpl& control);

// The backend state of one of our controls, or nullptr for any other window.
ControlImpl* ControlOf(HWND hwnd);

// The messages the form passes on to its controls; see ControlKindTraits.
void BeforeShow(ControlImpl& control);
void ControlCommand(ControlImpl& control, UINT notification);
LRESULT ControlColours(ControlImpl& control, HDC dc);
bool DrawItem(const ControlImpl& control, const DRAWITEMSTRUCT& item);

// The mark of a picture (picture.cpp), over the picture drawn at `origin` in
// device pixels, at a resolution; its note set in the fonts of `drawing`
// (nullptr: the window's tables' size in the control's face). With
// `highContrast`, in the colours of Windows' high-contrast mode.
void DrawMark(HDC dc, const PictureMark& mark, POINT origin, UINT dpi, const Drawing* drawing,
              HFONT controlFont, bool highContrast);

// The colours of the face and of GDI.
inline COLORREF ToColorref(Color colour) {
    return RGB(colour.red, colour.green, colour.blue);
}
inline Color FromColorref(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

} // namespace platform::backend
