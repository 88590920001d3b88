// SPDX-License-Identifier: MIT
// What every control of the Win32 backend shares: the native window made from
// its row and its kind, where it is at the form's resolution, how the form's
// messages reach its kind, its answer to assistive technology, and its tool
// tip.
#include "platform/win32/control.h"

#include <stdexcept>
#include <string>

namespace platform {

namespace backend {

namespace {

constexpr wchar_t kControlProperty[] = L"Skarvel.Control";
// The widest a tool tip grows before it wraps its text, in layout units.
constexpr int kToolTipWidth = 360;
// Every control's answer to assistive technology, beside the subclass of its
// kind.
constexpr UINT_PTR kAccessibleSubclassId = 2;

// The kind of a row: the one place that knows every kind.
const ControlKindTraits& TraitsOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::Picture:
        return kPictureTraits;
    case ControlKind::Label:
        return kLabelTraits;
    case ControlKind::GroupBox:
        return kGroupBoxTraits;
    case ControlKind::Edit:
        return kEditTraits;
    case ControlKind::StaticText:
        return kStaticTextTraits;
    case ControlKind::ComboBox:
        return kComboBoxTraits;
    }
    throw std::runtime_error("a control is of no known kind");
}

// One of the form's controls, from the layout and the control's face.
std::optional<AccessibleFacts> ControlFacts(HWND hwnd) {
    const ControlImpl* impl = ControlOf(hwnd);
    if (impl == nullptr || impl->face == nullptr || impl->form == nullptr ||
        impl->form->face == nullptr) {
        return std::nullopt;
    }
    const Control& control = *impl->face;
    const Layout& layout = impl->form->face->FormLayout();
    AccessibleFacts facts;
    facts.name = AccessibleName(layout, control.Row());
    facts.description = control.Description();
    facts.role = ROLE_SYSTEM_CLIENT;
    if (impl->kind->describe != nullptr) {
        impl->kind->describe(control, facts);
    }
    return facts;
}

LRESULT CALLBACK AccessibleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    if (message == WM_GETOBJECT) {
        LRESULT result = 0;
        if (AnswerGetObject(hwnd, wParam, lParam, ControlFacts, result)) {
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, AccessibleProc, kAccessibleSubclassId);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The row's rectangle in the window's client area, in layout units.
Rect FormPosition(const ControlRow& row, const ControlRow* group) {
    Rect rect{row.left, row.top, row.width, row.height};
    if (group != nullptr) {
        rect.left += group->left;
        rect.top += group->top;
    }
    return rect;
}

// The window rectangle in device pixels, rows the kind adds included.
RECT DevicePosition(const ControlKindTraits& kind, const ControlRow& row, const ControlRow* group,
                    UINT dpi) {
    const Rect rect = FormPosition(row, group);
    const int height = rect.height * (1 + kind.extraRows);
    const int left = win32::Scale(rect.left, dpi);
    const int top = win32::Scale(rect.top, dpi);
    return {left, top, left + win32::Scale(rect.width, dpi), top + win32::Scale(height, dpi)};
}

// The font and whatever the kind fits to it; the control is already where it
// belongs.
void SetFont(ControlImpl& control, const ControlRow& row) {
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), FALSE);
    if (control.toolTip != nullptr) {
        SendMessageW(control.toolTip, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), FALSE);
        SendMessageW(control.toolTip, TTM_SETMAXTIPWIDTH, 0,
                     win32::Scale(kToolTipWidth, control.form->dpi));
    }
    if (control.kind->fontSet != nullptr) {
        control.kind->fontSet(control, row);
    }
}

} // namespace

void ImplDeleter::operator()(ControlImpl* impl) const noexcept {
    delete impl;
}

ControlImpl::~ControlImpl() {
    ReleaseWindow();
    if (picture.bitmap != nullptr) {
        DeleteObject(picture.bitmap);
    }
}

void ControlImpl::ReleaseWindow() noexcept {
    if (toolTip != nullptr) {
        DestroyWindow(toolTip);
        toolTip = nullptr;
    }
    if (hwnd == nullptr) {
        return;
    }
    RemovePropW(hwnd, kControlProperty);
    if (kind != nullptr && kind->subclass != nullptr) {
        RemoveWindowSubclass(hwnd, kind->subclass, kKindSubclassId);
    }
    RemoveWindowSubclass(hwnd, AccessibleProc, kAccessibleSubclassId);
    DestroyWindow(hwnd);
    hwnd = nullptr;
}

ControlImpl* ControlOf(HWND hwnd) {
    return static_cast<ControlImpl*>(GetPropW(hwnd, kControlProperty));
}

ControlImplPtr PrepareControl(FormImpl& form, const ControlRow& row, ControlImpl* group) {
    ControlImplPtr impl(new ControlImpl);
    impl->form = &form;
    impl->group = group;
    impl->kind = &TraitsOf(row.kind);
    if (impl->kind->prepare != nullptr) {
        impl->kind->prepare(*impl, row);
    }
    return impl;
}

std::unique_ptr<Control> CreateControl(ControlImplPtr impl, const ControlRow& row,
                                       const ControlRow* groupRow, int id) {
    ControlImpl& control = *impl;
    FormImpl& form = *control.form;
    const ControlKindTraits& kind = *control.kind;

    DWORD style = WS_CHILD | WS_VISIBLE | (kind.style != nullptr ? kind.style(row) : 0);
    // The controls the keyboard works in; the layout's order of the others
    // (group boxes, static texts) only places them in the sequence.
    if (row.tabOrder >= 0 && kind.takesKeyboard) {
        style |= WS_TABSTOP;
    }
    const std::wstring text = kind.showsRowText ? win32::Widen(row.text) : std::wstring();
    // Created where it belongs, at the window's resolution: each move or
    // resize afterwards would be one more round trip to the window system.
    const RECT place = DevicePosition(kind, row, groupRow, form.dpi);
    control.hwnd = CreateWindowExW(kind.exStyle, kind.windowClass, text.c_str(), style, place.left,
                                   place.top, place.right - place.left, place.bottom - place.top,
                                   form.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control.hwnd == nullptr) {
        throw std::runtime_error(
            win32::LastErrorText("cannot create the control " + std::string(row.name)));
    }
    SetPropW(control.hwnd, kControlProperty, &control);
    const auto data = reinterpret_cast<DWORD_PTR>(&control);
    if (kind.subclass != nullptr) {
        SetWindowSubclass(control.hwnd, kind.subclass, kKindSubclassId, data);
    }
    SetWindowSubclass(control.hwnd, AccessibleProc, kAccessibleSubclassId, data);

    std::unique_ptr<Control> face = kind.makeFace(row, std::move(impl));
    control.face = face.get();
    control.font = form.FontFor(row.font);
    SetFont(control, row);
    return face;
}

void PlaceControl(ControlImpl& control) {
    const ControlRow& row = control.face->Row();
    const RECT place = DevicePosition(
        *control.kind, row, control.group != nullptr ? &control.group->face->Row() : nullptr,
        control.form->dpi);
    SetWindowPos(control.hwnd, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetFont(control, row);
    InvalidateRect(control.hwnd, nullptr, TRUE);
}

void BeforeShow(ControlImpl& control) {
    if (control.kind->beforeShow != nullptr) {
        control.kind->beforeShow(control);
    }
}

void ControlCommand(ControlImpl& control, UINT notification) {
    if (control.kind->command != nullptr) {
        control.kind->command(control, notification);
    }
}

LRESULT ControlColours(ControlImpl& control, HDC dc) {
    if (control.kind->colours != nullptr) {
        return control.kind->colours(control, dc);
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool DrawItem(const ControlImpl& control, const DRAWITEMSTRUCT& item) {
    if (control.kind->drawItem == nullptr) {
        return false;
    }
    control.kind->drawItem(control, item);
    return true;
}

namespace {

// The tool tip's entry for its control: the whole control, its text taken
// from the control's window as the mouse rests on it.
TOOLINFOW ToolOf(const ControlImpl& control, std::wstring& text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = control.form->hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control.hwnd);
    tool.lpszText = text.data();
    return tool;
}

// Made when the control first has a tip to show: a window the start-up need
// not wait for.
HWND MakeToolTip(const ControlImpl& control) {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&classes);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control.form->hwnd,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tip == nullptr) {
        throw std::runtime_error(win32::LastErrorText("cannot create the tool tip of " +
                                                      std::string(control.face->Name())));
    }
    SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(control.font), FALSE);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, win32::Scale(kToolTipWidth, control.form->dpi));
    return tip;
}

} // namespace

} // namespace backend

using backend::ControlImpl;

// --- Control -----------------------------------------------------------------

// A screen reader reads the description from the control's object
// (ControlFacts) when it asks; the event tells one that is running to ask.
void Control::DescriptionChanged() {
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, impl_->hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void Control::ToolTipChanged() {
    ControlImpl& control = *impl_;
    std::wstring text = win32::Widen(toolTip_);
    if (text.empty()) {
        // No tip at all: an empty one would still show as a small box.
        if (control.toolTip != nullptr) {
            DestroyWindow(control.toolTip);
            control.toolTip = nullptr;
        }
        return;
    }
    TOOLINFOW tool = backend::ToolOf(control, text);
    if (control.toolTip == nullptr) {
        control.toolTip = backend::MakeToolTip(control);
        if (SendMessageW(control.toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) ==
            FALSE) {
            DestroyWindow(control.toolTip);
            control.toolTip = nullptr;
            throw std::runtime_error("cannot give " + std::string(Name()) + " its tool tip");
        }
        return;
    }
    SendMessageW(control.toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void* Control::NativeHandle() const noexcept {
    return impl_->hwnd;
}

Rect Control::Bounds() const {
    const ControlImpl& control = *impl_;
    RECT window{};
    GetWindowRect(control.hwnd, &window);
    MapWindowPoints(nullptr, control.form->hwnd, reinterpret_cast<POINT*>(&window), 2);
    const UINT dpi = control.form->dpi;
    Rect bounds{win32::Unscale(window.left, dpi), win32::Unscale(window.top, dpi),
                win32::Unscale(window.right - window.left, dpi),
                win32::Unscale(window.bottom - window.top, dpi)};
    if (control.group != nullptr) {
        // Relative to the group box, where the group box is now.
        const Rect group = control.group->face->Bounds();
        bounds.left -= group.left;
        bounds.top -= group.top;
    }
    return bounds;
}

} // namespace platform
