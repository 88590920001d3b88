// SPDX-License-Identifier: MIT
// The application object of the Win32 backend: common controls, the event
// loop with the dialog keyboard navigation, the modal error box, and the
// shell that opens web addresses.
#include "platform/backend.h"
#include "platform/win32/win32.h"

#include <commctrl.h>

#include <string>
#include <string_view>

namespace platform {

namespace {

// The owner of the error box and of anything the shell shows: the running
// main window, else whichever window of the program is active.
HWND gMainWindow = nullptr;

HWND OwnerWindow() {
    if (gMainWindow != nullptr && IsWindowVisible(gMainWindow)) {
        return gMainWindow;
    }
    return GetActiveWindow();
}

} // namespace

Application::Application(int& argc, char** argv)
    : impl_(std::make_unique<backend::ApplicationImpl>()) {
    // No command line: the window takes no arguments.
    static_cast<void>(argc);
    static_cast<void>(argv);
    impl_->instance = GetModuleHandleW(nullptr);
    // Held, once per process, until the process ends: the setup program and
    // the uninstaller see by it that Skarvel runs in the session, also before
    // its window exists. Windows releases it when the process ends.
    static const HANDLE running = CreateMutexW(nullptr, FALSE, SKARVEL_RUNNING_MUTEX);
    static_cast<void>(running);
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    backend::SetCurrentApplication(this);
}

Application::~Application() {
    gMainWindow = nullptr;
    forms_.clear();
    backend::SetCurrentApplication(nullptr);
}

int Application::Run() {
    if (forms_.empty()) {
        return 0;
    }
    Form& main = *forms_.front();
    main.Impl().endsLoop = true;
    main.Show();
    HWND window = static_cast<HWND>(main.NativeHandle());
    gMainWindow = window;
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;
        }
        // The window's shortcuts first, wherever the focus is; then Tab,
        // Shift+Tab and the arrow keys move between the controls.
        if (HACCEL shortcuts = main.Impl().accelerators;
            shortcuts != nullptr && TranslateAcceleratorW(window, shortcuts, &message) != 0) {
            continue;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 1;
}

void Application::ShowErrorBox(const std::string& text) {
    win32::ShowErrorBox(OwnerWindow(), title_, text);
}

std::optional<std::string> DisplayUnavailableReason(int, const char* const*) {
    // A Windows session always has a desktop to show the window on.
    return std::nullopt;
}

namespace backend {

namespace {

// Whether the handle leads somewhere: a file, a pipe or a console the program
// was given. A program of the Windows subsystem started from Explorer or a
// shortcut has none.
bool Usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Writes the text to the handle: as UTF-16 to a console (which shows it in
// any code page), as the UTF-8 bytes themselves to a file or a pipe.
bool WriteAll(HANDLE handle, const std::string& text) {
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = win32::Widen(text);
        DWORD written = 0;
        return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr) != 0;
    }
    DWORD written = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

} // namespace

// Standard output or standard error where the program has it (a command
// line's redirection, a pipe of the program that started it), else the
// console of the program that started it (cmd.exe, PowerShell), else a box.
bool ShowStartNoticeElsewhere(StartNotice kind, std::string_view title, const std::string& text) {
    const DWORD stream = kind == StartNotice::Usage ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    if (Usable(GetStdHandle(stream))) {
        return false;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // The console the program is now attached to; its standard handles
        // were taken before it was.
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            // The prompt was printed before the program's text: a line of its
            // own keeps the two apart.
            WriteAll(console, "\n" + text);
            CloseHandle(console);
            FreeConsole();
            return true;
        }
        FreeConsole();
    }
    if (kind == StartNotice::Warning) {
        return true;
    }
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n') {
        shown.pop_back();
    }
    MessageBoxW(nullptr, win32::Widen(shown).c_str(), win32::Widen(title).c_str(),
                MB_OK | MB_SETFOREGROUND |
                    (kind == StartNotice::Usage ? MB_ICONINFORMATION : MB_ICONERROR));
    return true;
}

// The shell's default action for the address (the web browser for https): no
// verb, no parameters, no working directory, a normal window, the program's
// window as owner of any message the shell shows.
//
// The shell is loaded only for this: it brings a dozen libraries with it,
// which the window's start-up need not wait for.
bool OpenUrlWithDesktop(const std::string& url) {
    using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static const auto shellExecute = win32::LoadedFunction<ShellExecuteFn>(
        win32::SystemLibrary(L"shell32.dll"), "ShellExecuteW");
    if (shellExecute == nullptr) {
        return false;
    }
    const std::wstring address = win32::Widen(url);
    const auto result = reinterpret_cast<INT_PTR>(
        shellExecute(OwnerWindow(), nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace backend

} // namespace platform
