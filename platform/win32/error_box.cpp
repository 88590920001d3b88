// SPDX-License-Identifier: MIT
// The modal error box. A system message box shows its text on lines as wide
// as the box and cuts off what does not fit, with no sign that anything is
// missing; a failure message can hold a whole pasted text. This box holds the
// whole message in a read-only multi-line edit, which wraps it (inside a long
// word too) and scrolls where it is taller than the screen allows, inside a
// box that fits on the work area. It looks and works like a message box: the
// error icon, the application title, one OK button labelled in the system's
// language, Return and Escape close it, and it is modal to its owner. A
// screen reader reads the whole message as the box's text.
#include "platform/win32/accessible.h"
#include "platform/win32/win32.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

namespace {

constexpr int kMessageId = 1000;
constexpr int kIconId = 1001;
constexpr UINT_PTR kSubclassId = 1;

struct ErrorBox {
    std::wstring title;
    std::wstring text;
    HWND owner = nullptr;
    HFONT font = nullptr;
};

// The system's label of the OK button, as message boxes show it.
std::wstring OkLabel() {
    using GetStringFn = LPCWSTR(WINAPI*)(UINT);
    const auto getString =
        win32::LoadedFunction<GetStringFn>(GetModuleHandleW(L"user32.dll"), "MB_GetString");
    if (getString != nullptr) {
        if (const wchar_t* label = getString(IDOK - 1); label != nullptr && *label != L'\0') {
            return label;
        }
    }
    return L"OK";
}

HFONT MessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return nullptr;
    }
    // The system's metrics are at the system's resolution; the box is at its
    // monitor's.
    HDC screen = GetDC(nullptr);
    const int systemDpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), systemDpi);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The message as a screen reader reads it: the whole text, as the text of a
// message box is read.
std::optional<backend::AccessibleFacts> MessageFacts(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return std::nullopt;
    }
    backend::AccessibleFacts facts;
    facts.name = WindowText(hwnd);
    facts.role = ROLE_SYSTEM_STATICTEXT;
    facts.states = STATE_SYSTEM_READONLY;
    return facts;
}

// The message field leaves Return, Escape and Tab to the box, takes the
// arrow keys to scroll, and does not select its whole text on focus.
LRESULT CALLBACK MessageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR) {
    switch (message) {
    case WM_GETDLGCODE:
        return DefSubclassProc(hwnd, message, wParam, lParam) &
               ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_WANTTAB);
    case WM_GETOBJECT: {
        LRESULT result = 0;
        if (backend::AnswerGetObject(hwnd, wParam, lParam, MessageFacts, result)) {
            return result;
        }
        break;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, MessageProc, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

HWND Child(HWND box, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
    return CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, box,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void Layout(HWND box, ErrorBox& content) {
    const UINT dpi = WindowDpi(box);
    const auto scale = [dpi](int value) { return Scale(value, dpi); };
    content.font = MessageFont(dpi);
    const HICON icon = LoadIconW(nullptr, IDI_ERROR);
    HWND iconControl = Child(box, L"STATIC", nullptr, SS_ICON, kIconId);
    SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    // The text comes once the field has its font and width: each change of
    // either breaks all its lines again.
    HWND message =
        Child(box, L"EDIT", L"", ES_MULTILINE | ES_READONLY | WS_TABSTOP | WS_GROUP, kMessageId);
    SetWindowSubclass(message, MessageProc, kSubclassId, 0);
    const std::wstring okLabel = OkLabel();
    HWND ok =
        Child(box, L"BUTTON", okLabel.c_str(), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
    for (HWND control : {message, ok}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(content.font), FALSE);
    }
    // The edit's text starts where the measured lines do.
    SendMessageW(message, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);

    const RECT work = win32::WorkArea(content.owner != nullptr ? content.owner : box);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE));
    RECT frame{0, 0, 0, 0};
    frame = OuterRect(frame, style, exStyle, dpi);
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;

    const int margin = scale(11);
    const int gap = scale(10);
    const int iconSize = GetSystemMetrics(SM_CXICON);
    const int buttonWidth = scale(75);
    const int buttonHeight = scale(23);
    const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    // As wide as a message box gets, and never wider than the screen.
    const int chrome = frameWidth + 2 * margin + iconSize + gap + scrollWidth;
    const int widest = std::max(scale(40), std::min(scale(480), workWidth - chrome));

    HDC dc = GetDC(message);
    HGDIOBJ previous = SelectObject(dc, content.font);
    // As wide as the message's longest line, up to the widest box; the edit
    // breaks what is longer.
    int longest = 0;
    const std::wstring_view text = content.text;
    for (std::size_t start = 0; start <= text.size() && longest < widest;) {
        const std::size_t end = std::min(text.find(L"\r\n", start), text.size());
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.data() + start, static_cast<int>(end - start), &extent);
        longest = std::max<int>(longest, extent.cx);
        start = end + 2;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(message, dc);

    const int lineHeight = std::max<int>(1, metrics.tmHeight);
    const int tallest = std::max(lineHeight, workHeight - frameHeight - 3 * margin - buttonHeight);
    // One pixel of slack: the edit breaks a line that fills its width
    // exactly.
    int textWidth = std::clamp(longest, scale(120), widest) + 1;
    // The edit's own line breaks decide its height.
    SetWindowPos(message, nullptr, 0, 0, textWidth, tallest, SWP_NOZORDER | SWP_NOMOVE);
    SetWindowTextW(message, content.text.c_str());
    const auto lines = static_cast<int>(SendMessageW(message, EM_GETLINECOUNT, 0, 0));
    int textHeight = std::max(1, lines) * lineHeight;
    if (textHeight > tallest) {
        // Taller than the screen allows: the rest is a scroll away, in
        // whole lines, on lines as wide as before.
        textHeight = tallest / lineHeight * lineHeight;
        textWidth += scrollWidth;
        SetWindowLongPtrW(message, GWL_STYLE, GetWindowLongPtrW(message, GWL_STYLE) | WS_VSCROLL);
    }

    const int contentHeight = std::max(iconSize, textHeight);
    const int clientWidth =
        std::max(2 * margin + iconSize + gap + textWidth, 2 * margin + buttonWidth);
    const int clientHeight = margin + contentHeight + margin + buttonHeight + margin;
    SetWindowPos(iconControl, nullptr, margin, margin, iconSize, iconSize, SWP_NOZORDER);
    SetWindowPos(message, nullptr, margin + iconSize + gap,
                 margin + (contentHeight - textHeight) / 2, textWidth, textHeight,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    SetWindowPos(ok, nullptr, (clientWidth - buttonWidth) / 2, margin + contentHeight + margin,
                 buttonWidth, buttonHeight, SWP_NOZORDER);

    // Centred on the owner's work area, and inside it.
    const int width = std::min(clientWidth + frameWidth, workWidth);
    const int height = std::min(clientHeight + frameHeight, workHeight);
    const int left = work.left + (workWidth - width) / 2;
    const int top = work.top + (workHeight - height) / 2;
    SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown before the focus goes to OK: focusing a control of a hidden box
    // would activate it unseen.
    ShowWindow(box, SW_SHOWNORMAL);
    SetFocus(ok);
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* content = reinterpret_cast<ErrorBox*>(lParam);
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        SetWindowTextW(box, content->title.c_str());
        Layout(box, *content);
        MessageBeep(MB_ICONERROR);
        // The focus is set: the OK button.
        return FALSE;
    }
    case WM_CTLCOLORSTATIC:
        // The read-only message on the box's own background, like a
        // message box's text.
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_COMMAND:
        // OK, Return (IDOK) and Escape or the close button (IDCANCEL).
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(box, IDOK);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

void ShowErrorBox(HWND owner, std::string_view title, std::string_view text) {
    ErrorBox content;
    content.title = Widen(title);
    content.text = Widen(text);
    content.owner = owner;
    // The edit shows line breaks written as CR LF only.
    std::wstring lines;
    lines.reserve(content.text.size());
    for (std::size_t i = 0; i < content.text.size(); ++i) {
        const wchar_t unit = content.text[i];
        if (unit == L'\n' && (i == 0 || content.text[i - 1] != L'\r')) {
            lines += L"\r\n";
        } else {
            lines += unit;
        }
    }
    content.text = std::move(lines);

    // A dialog template without controls: the box makes them itself, sized
    // to the message. Its three empty strings are the menu, the class and
    // the title.
    DLGTEMPLATE head{};
    head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    head.dwExtendedStyle = WS_EX_DLGMODALFRAME;
    std::vector<DWORD> storage((sizeof head + 3 * sizeof(WORD)) / sizeof(DWORD) + 1, 0);
    std::memcpy(storage.data(), &head, sizeof head);
    const auto* dialog = reinterpret_cast<const DLGTEMPLATE*>(storage.data());
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog, owner,
                                                   BoxProc, reinterpret_cast<LPARAM>(&content));
    if (content.font != nullptr) {
        DeleteObject(content.font);
    }
    if (result <= 0) {
        // No box could be made: the system's own, which at least shows the
        // beginning of the message.
        MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), MB_ICONERROR | MB_OK);
    }
}

} // namespace platform::win32
