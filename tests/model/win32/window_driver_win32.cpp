// SPDX-License-Identifier: MIT
// The Win32 driver of the window tests: keys and mouse through SendInput, as
// the keyboard and the mouse deliver them (so the characters come from the
// keyboard layout, Ctrl+V is 22, and the edit does its own copying and
// pasting), the clipboard, the class list's own drop-down list, and the real
// modal error box closed as soon as it is shown. Everything runs in the test's
// own thread: the window's child controls are no X windows that an outside
// tool could reach. The result is copied with the command's shortcut typed as
// a user types it, or from the context menu of the picture or of the window's
// background, its entry chosen with the keyboard.
#include "tests/model/window_driver.h"

#include "Unit1.h"
#include "platform/platform.h"

#include "tests/model/win32/native.h"

#include <algorithm>
#include <string>
#include <vector>

namespace skarvel::model {

namespace {

HWND HwndOf(const platform::Control* control) {
    return static_cast<HWND>(control->NativeHandle());
}

// The UTF-16 offset of a character (code point) position in a text.
int Utf16Offset(const std::wstring& text, int characters) {
    int offset = 0;
    for (int i = 0; i < characters && offset < static_cast<int>(text.size()); ++i) {
        const wchar_t unit = text[static_cast<std::size_t>(offset)];
        offset += (unit >= 0xD800 && unit <= 0xDBFF) ? 2 : 1;
    }
    return std::min(offset, static_cast<int>(text.size()));
}

int CharacterCount(const std::wstring& text) {
    int count = 0;
    for (const wchar_t unit : text) {
        if (unit < 0xDC00 || unit > 0xDFFF) {
            ++count;
        }
    }
    return count;
}

class Win32WindowDriver;
Win32WindowDriver* gDriver = nullptr;

class Win32WindowDriver : public WindowDriver {
public:
    Win32WindowDriver(BoxMode boxMode, OpenerMode openerMode);
    ~Win32WindowDriver() override;
    Win32WindowDriver(const Win32WindowDriver&) = delete;
    Win32WindowDriver& operator=(const Win32WindowDriver&) = delete;
    Win32WindowDriver(Win32WindowDriver&&) = delete;
    Win32WindowDriver& operator=(Win32WindowDriver&&) = delete;

    void Apply(const Action& action) override;

protected:
    std::string Clipboard() const override;
    void RunEventLoopBriefly() override;

private:
    static LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK BoxTimer(HWND, UINT, UINT_PTR id, DWORD);

    HWND Window() { return static_cast<HWND>(Form().NativeHandle()); }
    void Focus(HWND control);
    void Select(HWND edit, const Action& action);
    void PressKey(HWND edit, const Action& action);
    void PickWithMouse(int index);
    void MoveMouseTo(POINT screen);
    POINT LinkCentre();
    POINT AwayFromLink();

    void ApplyNow(const Action& action);
    void CopyResult(CopyVia via);
    void ChooseFromContextMenu(HWND source, POINT at);

    HHOOK hook_ = nullptr;
    HWND box_ = nullptr;
    // Actions asked for while another is under way (from inside a handler,
    // or while its error box is open) wait until it is done: a user cannot
    // type into a window that a modal box has disabled, and the edit control
    // holds the clipboard open while it reports a paste.
    bool applying_ = false;
    std::vector<Action> deferred_;
};

Win32WindowDriver::Win32WindowDriver(BoxMode boxMode, OpenerMode openerMode)
    : WindowDriver(boxMode, openerMode) {
    gDriver = this;
    if (boxMode == BoxMode::RealModal) {
        hook_ = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
        if (hook_ == nullptr) {
            AddProblem("cannot watch for message boxes");
        }
    }
    native::SetClipboardText(nullptr, "");
    // The mouse starts away from every window, so that only the actions
    // bring it onto the link label.
    native::MoveMouse({0, 0});
    CreateWindow();
    HWND window = Window();
    SetForegroundWindow(window);
    SetActiveWindow(window);
    native::Settle(window);
}

Win32WindowDriver::~Win32WindowDriver() {
    DestroyWindow();
    native::Settle(nullptr);
    if (hook_ != nullptr) {
        UnhookWindowsHookEx(hook_);
    }
    gDriver = nullptr;
}

// A message box is a dialog of class "#32770"; when it becomes active its
// controls are there. It is read and closed from a timer, which its own
// modal loop runs, as soon as the loop is running.
LRESULT CALLBACK Win32WindowDriver::BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && gDriver != nullptr) {
        auto* box = reinterpret_cast<HWND>(wParam);
        if (native::ClassName(box) == L"#32770" && gDriver->box_ == nullptr) {
            gDriver->box_ = box;
            SetTimer(nullptr, 0, 0, BoxTimer);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK Win32WindowDriver::BoxTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (gDriver == nullptr || gDriver->box_ == nullptr) {
        return;
    }
    HWND box = gDriver->box_;
    const native::MessageBoxContent content = native::ReadMessageBox(box);
    if (!content.errorIcon) {
        gDriver->AddProblem("an error box without the error icon");
    }
    if (content.buttons != std::vector<int>{IDOK}) {
        gDriver->AddProblem("an error box with other buttons than one OK button");
    }
    gDriver->BoxShown(content.title, content.text);
    gDriver->box_ = nullptr;
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// The menu's entry for the copy command is chosen with the keyboard.
void Win32WindowDriver::ChooseFromContextMenu(HWND source, POINT at) {
    const platform::CommandRow& copy = Form().FindCommand("actCopyResult").Row();
    native::ChooseInNextMenu(
        native::Wide(std::string(copy.caption) + "\t" + platform::ShortcutText(copy.shortcut)));
    // As Windows sends it for a right click at that point: to the window
    // under the mouse, which passes it on to its parent when it has no menu
    // of its own. It returns once the menu is closed.
    SendMessageW(source, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(source), MAKELPARAM(at.x, at.y));
    switch (native::MenuChoiceMade()) {
    case native::MenuChoice::Waiting:
        AddProblem("no context menu opened");
        break;
    case native::MenuChoice::NoEntry:
        AddProblem("the context menu has no entry for copying the result");
        break;
    case native::MenuChoice::Chosen:
        break;
    }
    native::Settle(Window());
}

void Win32WindowDriver::CopyResult(CopyVia via) {
    HWND window = Window();
    if (GetForegroundWindow() != window) {
        SetForegroundWindow(window);
        native::Settle(window);
    }
    switch (via) {
    case CopyVia::Shortcut:
        // Alt+Shift+C, wherever the focus is.
        native::Press(native::Chord{VK_MENU, VK_SHIFT}, 'C');
        native::Settle(window);
        return;
    case CopyVia::PictureMenu: {
        HWND picture = HwndOf(Form().img1);
        RECT rect{};
        GetClientRect(picture, &rect);
        POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(picture, &centre);
        ChooseFromContextMenu(picture, centre);
        return;
    }
    case CopyVia::BackgroundMenu: {
        // The window's own client area at its bottom right corner, where no
        // control is.
        RECT rect{};
        GetClientRect(window, &rect);
        POINT corner{rect.right - 2, rect.bottom - 2};
        ClientToScreen(window, &corner);
        ChooseFromContextMenu(window, corner);
        return;
    }
    }
}

std::string Win32WindowDriver::Clipboard() const {
    return native::ClipboardText();
}

void Win32WindowDriver::RunEventLoopBriefly() {
    native::PumpFor(Window(), 2);
}

void Win32WindowDriver::Focus(HWND control) {
    HWND window = Window();
    if (GetForegroundWindow() != window) {
        SetForegroundWindow(window);
    }
    if (GetFocus() != control) {
        SetFocus(control);
    }
    native::Settle(window);
}

void Win32WindowDriver::Select(HWND edit, const Action& action) {
    const std::wstring text = native::Text(edit);
    const int size = CharacterCount(text);
    const int start = std::clamp(action.start, 0, size);
    const int length = std::clamp(action.length, 0, size - start);
    const int from = Utf16Offset(text, start);
    const int to = Utf16Offset(text, start + length);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
}

void Win32WindowDriver::PressKey(HWND edit, const Action& action) {
    using native::Chord;
    switch (action.key) {
    case Key::Character:
        native::TypeCharacter(action.character);
        break;
    case Key::Control:
        native::Press(Chord{VK_CONTROL}, static_cast<WORD>(action.character));
        break;
    case Key::Backspace:
        native::Press(Chord{}, VK_BACK);
        break;
    case Key::Return:
        native::Press(Chord{}, VK_RETURN);
        break;
    case Key::Escape:
        native::Press(Chord{}, VK_ESCAPE);
        break;
    case Key::Delete:
        native::Press(Chord{}, VK_DELETE);
        break;
    case Key::ShiftDelete:
        native::Press(Chord{VK_SHIFT}, VK_DELETE);
        break;
    case Key::ShiftInsert:
        native::Press(Chord{VK_SHIFT}, VK_INSERT);
        break;
    case Key::CtrlInsert:
        native::Press(Chord{VK_CONTROL}, VK_INSERT);
        break;
    }
    native::Settle(Window());
    static_cast<void>(edit);
}

void Win32WindowDriver::MoveMouseTo(POINT screen) {
    native::MoveMouse(screen);
    native::Settle(Window());
    // Leaving a control that tracks the mouse is noticed on a timer: wait
    // until the label no longer tracks it when the mouse is elsewhere.
    HWND link = HwndOf(Form().lbl17);
    if (WindowFromPoint(screen) != link) {
        const ULONGLONG deadline = GetTickCount64() + 3000;
        while (native::TracksMouse(link) && GetTickCount64() < deadline) {
            native::PumpFor(Window(), 5);
        }
        native::Settle(Window());
    }
}

POINT Win32WindowDriver::LinkCentre() {
    HWND link = HwndOf(Form().lbl17);
    RECT rect{};
    GetClientRect(link, &rect);
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(link, &centre);
    return centre;
}

// A point on the window but on another control (the table picture): leaving
// the label for a window of the same program is seen at once.
POINT Win32WindowDriver::AwayFromLink() {
    HWND picture = HwndOf(Form().img1);
    RECT rect{};
    GetClientRect(picture, &rect);
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(picture, &point);
    return point;
}

void Win32WindowDriver::PickWithMouse(int index) {
    HWND combo = HwndOf(Form().cbbPC);
    const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count) {
        return;
    }
    // Back where it was afterwards: a pick is no move of the mouse off (and
    // onto) the link label.
    POINT rest{};
    GetCursorPos(&rest);
    // Open the list with a click on the closed box, as the user does.
    RECT box{};
    GetWindowRect(combo, &box);
    MoveMouseTo({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
    native::Click();
    native::Settle(Window());
    if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == FALSE) {
        AddProblem("the class list did not open on a click");
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        native::Settle(Window());
    }
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    RECT item{};
    SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(info.hwndList, &centre);
    // Straight to the item: passing over others would pick them on the way.
    MoveMouseTo(centre);
    native::Click();
    native::Settle(Window());
    if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE) {
        AddProblem("the class list stayed open after a pick");
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        native::Settle(Window());
    }
    MoveMouseTo(rest);
}

void Win32WindowDriver::Apply(const Action& action) {
    if (applying_) {
        deferred_.push_back(action);
        return;
    }
    applying_ = true;
    ApplyNow(action);
    applying_ = false;
    while (!deferred_.empty()) {
        const Action next = deferred_.front();
        deferred_.erase(deferred_.begin());
        Apply(next);
    }
}

void Win32WindowDriver::ApplyNow(const Action& action) {
    TForm1& form = Form();
    switch (action.kind) {
    case ActionKind::Key: {
        HWND edit = HwndOf(EditOf(form, action.field));
        Focus(edit);
        Select(edit, action);
        PressKey(edit, action);
        return;
    }
    case ActionKind::Paste: {
        HWND edit = HwndOf(EditOf(form, action.field));
        if (!native::SetClipboardText(Window(), action.text)) {
            AddProblem("cannot put a text on the clipboard");
        }
        Focus(edit);
        Select(edit, action);
        switch (action.via) {
        case PasteVia::CtrlV:
            native::Press(native::Chord{VK_CONTROL}, 'V');
            break;
        case PasteVia::ShiftInsert:
            native::Press(native::Chord{VK_SHIFT}, VK_INSERT);
            break;
        case PasteVia::ContextMenu:
            // What the edit's context menu does for Paste (offered only when
            // the clipboard holds text and the edit is not read-only).
            if (IsClipboardFormatAvailable(CF_UNICODETEXT) &&
                (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) == 0) {
                SendMessageW(edit, WM_PASTE, 0, 0);
            }
            break;
        }
        native::Settle(Window());
        return;
    }
    case ActionKind::PickClass:
        PickWithMouse(action.index);
        return;
    case ActionKind::ClassDown:
    case ActionKind::ClassUp:
        Focus(HwndOf(form.cbbPC));
        native::Press(native::Chord{}, action.kind == ActionKind::ClassDown ? VK_DOWN : VK_UP);
        native::Settle(Window());
        return;
    case ActionKind::MouseEnter: {
        const POINT centre = LinkCentre();
        POINT now{};
        GetCursorPos(&now);
        if (now.x == centre.x && now.y == centre.y) {
            // Already there: go away first, or no move would be seen.
            MoveMouseTo(AwayFromLink());
        }
        MoveMouseTo(centre);
        return;
    }
    case ActionKind::MouseLeave:
        MoveMouseTo(AwayFromLink());
        return;
    case ActionKind::Click: {
        // A press and a release on the label where the mouse already is:
        // clicking is not entering.
        HWND link = HwndOf(form.lbl17);
        RECT rect{};
        GetClientRect(link, &rect);
        const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(link, WM_LBUTTONUP, 0, at);
        native::Settle(Window());
        return;
    }
    case ActionKind::CopyResult:
        CopyResult(action.copyVia);
        return;
    }
}

} // namespace

std::unique_ptr<WindowDriver> CreateWindowDriver(BoxMode boxMode, OpenerMode openerMode) {
    return std::make_unique<Win32WindowDriver>(boxMode, openerMode);
}

} // namespace skarvel::model
