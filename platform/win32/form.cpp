// SPDX-License-Identifier: MIT
// The window: one top-level window built from the layout table, every control
// a direct child of it. A group box does not pass its children's WM_COMMAND
// and WM_CTLCOLOR* messages on, so the controls of a group are children of the
// window placed at the group's offset, and the group box is a frame drawn
// behind them.
#include "platform/backend.h"
#include "platform/win32/control.h"

#include <commctrl.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace backend {

namespace {

constexpr wchar_t kFormClass[] = SKARVEL_FORM_CLASS;
// Controls get ids from here on: IDOK and IDCANCEL, which the dialog
// navigation sends for Return and Escape, must not name a control.
constexpr int kFirstControlId = 100;

FormImpl* FormOf(HWND hwnd) {
    return reinterpret_cast<FormImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Where focus goes when the window is activated and no control had it.
HWND FirstTabStop(const FormImpl& form) {
    for (HWND child = GetWindow(form.hwnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & WS_TABSTOP) != 0 && (style & WS_DISABLED) == 0 && (style & WS_VISIBLE) != 0) {
            return child;
        }
    }
    return nullptr;
}

void Centre(FormImpl& form) {
    RECT window{};
    GetWindowRect(form.hwnd, &window);
    const RECT area = win32::WorkArea(form.hwnd);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(form.hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<FormImpl*>(create->lpCreateParams);
        form->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    FormImpl* form = FormOf(hwnd);
    if (form == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        if (lParam != 0) {
            if (ControlImpl* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
                ControlCommand(*control, HIWORD(wParam));
            }
        } else {
            // A shortcut (1) or a menu entry (0).
            RunCommand(*form, LOWORD(wParam));
        }
        // Return and Escape arrive as IDOK and IDCANCEL: the window has no
        // default or cancel button, so they do nothing.
        return 0;
    case WM_CONTEXTMENU:
        // From the window's background, and passed on by the controls that
        // have no menu of their own: the labels, the group boxes, the
        // pictures.
        ShowCommandMenu(*form, reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // High contrast turned on or off, or other colours: the pictures'
        // marks are painted in the system's colours there.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    case WM_CTLCOLORSTATIC:
        if (ControlImpl* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
            return ControlColours(*control, reinterpret_cast<HDC>(wParam));
        }
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (const ControlImpl* control = ControlOf(item->hwndItem);
            control != nullptr && DrawItem(*control, *item)) {
            return TRUE;
        }
        break;
    }
    case WM_ACTIVATE:
        // A plain window does not remember its focused control the way a
        // dialog does; keep it over deactivation.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(hwnd, focus)) {
                form->lastFocus = focus;
            }
        } else {
            SetFocus(form->lastFocus != nullptr && IsWindow(form->lastFocus) ? form->lastFocus
                                                                             : FirstTabStop(*form));
        }
        return 0;
    case WM_SETFOCUS:
        SetFocus(form->lastFocus != nullptr && IsWindow(form->lastFocus) ? form->lastFocus
                                                                         : FirstTabStop(*form));
        return 0;
    case WM_DPICHANGED: {
        form->dpi = HIWORD(wParam);
        form->ApplyDpi();
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        // The window is as large as its layout at its resolution, also where
        // that is larger than the screen (a high resolution on a small one).
        if (form->layout != nullptr) {
            RECT client{0, 0, win32::Scale(form->layout->window.clientWidth, form->dpi),
                        win32::Scale(form->layout->window.clientHeight, form->dpi)};
            const RECT outer = win32::OuterRect(client, form->style, form->exStyle, form->dpi);
            // Room for the correction of SizeToClient as well.
            const LONG slack = win32::Scale(64, form->dpi);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMaxTrackSize.x =
                std::max<LONG>(limits->ptMaxTrackSize.x, outer.right - outer.left + slack);
            limits->ptMaxTrackSize.y =
                std::max<LONG>(limits->ptMaxTrackSize.y, outer.bottom - outer.top + slack);
        }
        return 0;
    }
    case WM_CLOSE:
        // Like closing the main window of a VCL program: hidden, not
        // destroyed; the controls live as long as the form object.
        ShowWindow(hwnd, SW_HIDE);
        if (form->endsLoop) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_DESTROY:
        if (form->endsLoop) {
            PostQuitMessage(0);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterFormClass(HINSTANCE instance) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, kFormClass, &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = FormProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kFormClass;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    if (RegisterClassExW(&windowClass) == 0) {
        throw std::runtime_error(win32::LastErrorText("cannot register the window class"));
    }
}

} // namespace

void ImplDeleter::operator()(FormImpl* impl) const noexcept {
    delete impl;
}

FormImpl::~FormImpl() {
    // The controls' windows go first, while their state is still there for
    // the messages of their destruction.
    for (ControlImpl* control : controls) {
        control->ReleaseWindow();
    }
    if (hwnd != nullptr) {
        // The form object is going: the window procedure must not reach it.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        RemovePropW(hwnd, kAcceleratorsProperty);
        DestroyWindow(hwnd);
    }
    if (accelerators != nullptr) {
        DestroyAcceleratorTable(accelerators);
    }
    for (auto& [key, font] : fonts_) {
        DeleteObject(font);
    }
    for (HICON icon : {bigIcon, smallIcon}) {
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
}

void FormImpl::SetIcons() {
    // The icon file holds an image for each of these sizes up to 200 %: the
    // one of the size is taken, not a smaller one enlarged.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto replace = [&](HICON& icon, WPARAM which, int metric) {
        const int size = win32::SystemMetric(metric, dpi);
        auto* loaded = static_cast<HICON>(
            LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (loaded == nullptr) {
            return;
        }
        SendMessageW(hwnd, WM_SETICON, which, reinterpret_cast<LPARAM>(loaded));
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
        icon = loaded;
    };
    replace(bigIcon, ICON_BIG, SM_CXICON);
    replace(smallIcon, ICON_SMALL, SM_CXSMICON);
}

HFONT FormImpl::FontFor(const FontSpec& rowFont) {
    const FontSpec& base = layout->window.font;
    const std::string family(rowFont.family.empty() ? base.family : rowFont.family);
    const int points = rowFont.points != 0 ? rowFont.points : base.points;
    const bool underline = rowFont.underline;
    const Charset charset = InheritsWindowFont(rowFont) ? base.charset : rowFont.charset;
    const FontKey key{family, points, underline, static_cast<int>(charset)};
    if (const auto found = fonts_.find(key); found != fonts_.end()) {
        return found->second;
    }
    LOGFONTW font{};
    font.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
    font.lfWeight = FW_NORMAL;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = charset == Charset::Ansi ? ANSI_CHARSET : DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::wstring face = win32::Widen(family);
    // Chinese captions in a face without Chinese glyphs of its own (MS Sans
    // Serif, Arial) are left to the system's font linking, which does not
    // reach every face on every Windows: on one not set to Chinese they can
    // come out as boxes. Such a face gives way to Windows' own Chinese
    // interface font, at the same size. Where the system has none of those,
    // the face stays, and with it whatever the system links to it. A window
    // whose captions need no Chinese glyphs keeps the faces its layout names.
    if (layout->window.chineseGlyphs && !win32::HasChineseGlyphs(face)) {
        if (std::wstring chinese = win32::ChineseUiFace(); !chinese.empty()) {
            face = std::move(chinese);
            font.lfCharSet = GB2312_CHARSET;
        }
    }
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectW(&font);
    if (handle == nullptr) {
        handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    } else {
        fonts_.emplace(key, handle);
    }
    return handle;
}

void FormImpl::SizeToClient() {
    RECT client{0, 0, win32::Scale(layout->window.clientWidth, dpi),
                win32::Scale(layout->window.clientHeight, dpi)};
    const RECT outer = win32::OuterRect(client, style, exStyle, dpi);
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame drawn differs from the one computed for this resolution
    // (a system that scales only the client area), correct by what is left.
    RECT actual{};
    GetClientRect(hwnd, &actual);
    const int dx = client.right - actual.right;
    const int dy = client.bottom - actual.bottom;
    if (dx != 0 || dy != 0) {
        width += dx;
        height += dy;
        SetWindowPos(hwnd, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void FormImpl::ApplyDpi() {
    // New fonts first; the old ones go once no control uses them.
    std::map<FontKey, HFONT> old;
    old.swap(fonts_);
    for (ControlImpl* control : controls) {
        control->font = FontFor(control->face->Row().font);
        PlaceControl(*control);
    }
    for (auto& [key, font] : old) {
        DeleteObject(font);
    }
    SizeToClient();
    SetIcons();
    InvalidateRect(hwnd, nullptr, TRUE);
}

} // namespace backend

using backend::ControlImpl;
using backend::FormImpl;

backend::FormImplPtr backend::MakeForm(Form& face,
                                       std::vector<std::unique_ptr<Control>>& controls) {
    const Layout& layout = face.FormLayout();
    FormImplPtr impl(new FormImpl);
    FormImpl& form = *impl;
    form.face = &face;
    form.layout = &layout;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterFormClass(instance);

    const bool toolWindow = (layout.window.flags & kToolWindow) != 0;
    // A tool window: small caption with a close button only, fixed size. It
    // keeps a taskbar button, being the program's only window. No
    // WS_CLIPCHILDREN: the window's background is what shows inside the
    // group boxes, which paint only their frame and caption.
    form.style = toolWindow ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU) : WS_OVERLAPPEDWINDOW;
    form.exStyle = (toolWindow ? WS_EX_TOOLWINDOW | WS_EX_APPWINDOW : 0) | WS_EX_CONTROLPARENT;
    HWND created = CreateWindowExW(
        form.exStyle, kFormClass, win32::Widen(layout.window.caption).c_str(), form.style,
        CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, instance, &form);
    // WM_NCCREATE has recorded the handle, but creation may still have failed.
    form.hwnd = created;
    if (created == nullptr) {
        throw std::runtime_error(win32::LastErrorText("cannot create the window"));
    }
    form.dpi = win32::WindowDpi(form.hwnd);
    form.SetIcons();

    // What the rows' data gives (a picture's pixels) is taken before the
    // first control is made. `groups[i]`: the index of row i's group box, or
    // -1 for a control of the window itself (CheckLayout has found each).
    const std::span<const ControlRow> rows = layout.controls;
    std::vector<std::ptrdiff_t> groups(rows.size(), -1);
    std::vector<ControlImplPtr> prepared;
    prepared.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlRow& row = rows[i];
        ControlImpl* group = nullptr;
        if (!row.parent.empty()) {
            const auto before = rows.begin() + static_cast<std::ptrdiff_t>(i);
            groups[i] =
                std::find_if(rows.begin(), before,
                             [&](const ControlRow& r) {
                                 return r.name == row.parent && r.kind == ControlKind::GroupBox;
                             }) -
                rows.begin();
            group = prepared[static_cast<std::size_t>(groups[i])].get();
        }
        prepared.push_back(PrepareControl(form, row, group));
    }

    // Ids in the layout's order, windows in the keyboard order: the dialog
    // navigation (Tab, Shift+Tab) follows the order of the child windows,
    // which is the order they are created in, so creating them in the
    // keyboard order makes it so without reordering them afterwards.
    std::vector<std::unique_ptr<Control>> made(rows.size());
    for (const std::size_t i : KeyboardOrder(layout)) {
        const ControlRow* groupRow =
            groups[i] >= 0 ? &rows[static_cast<std::size_t>(groups[i])] : nullptr;
        made[i] = CreateControl(std::move(prepared[i]), rows[i], groupRow,
                                kFirstControlId + static_cast<int>(i));
    }
    for (std::unique_ptr<Control>& control : made) {
        form.controls.push_back(&control->Impl());
        controls.push_back(std::move(control));
    }
    MakeAccelerators(form);
    form.SizeToClient();
    return impl;
}

std::string Form::Caption() const {
    return win32::WindowText(impl_->hwnd);
}

Rect Form::ClientBounds() const {
    const FormImpl& form = *impl_;
    RECT client{};
    GetClientRect(form.hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(form.hwnd, &origin);
    const UINT dpi = form.dpi;
    return {win32::Unscale(origin.x, dpi), win32::Unscale(origin.y, dpi),
            win32::Unscale(client.right - client.left, dpi),
            win32::Unscale(client.bottom - client.top, dpi)};
}

void Form::Show() {
    FormImpl& form = *impl_;
    for (ControlImpl* control : form.controls) {
        backend::BeforeShow(*control);
    }
    if ((layout_.window.flags & kDesktopCentre) != 0 && !form.centred) {
        backend::Centre(form);
        form.centred = true;
    }
    ShowWindow(form.hwnd, SW_SHOW);
    UpdateWindow(form.hwnd);
    if (GetFocus() == nullptr || !IsChild(form.hwnd, GetFocus())) {
        if (HWND first = backend::FirstTabStop(form)) {
            SetFocus(first);
        }
    }
}

void Form::Close() {
    SendMessageW(impl_->hwnd, WM_CLOSE, 0, 0);
}

void* Form::NativeHandle() const noexcept {
    return impl_->hwnd;
}

} // namespace platform
