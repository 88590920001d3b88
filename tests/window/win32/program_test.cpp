// SPDX-License-Identifier: MIT
// skarvel.exe itself under Windows: it carries its main icon, opens its one
// window centred on the desktop, and closing the window ends the program with
// exit status 0.
#include "tests/model/win32/native.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == found->process && IsWindowVisible(window) &&
        native::ClassName(window) != L"IME") {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// The program sits beside the tests' build directory tree.
std::wstring ProgramPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + native::Wide(SKARVEL_PROGRAM_FROM_TEST);
}

TEST(Win32Program, OpensItsWindowAndEndsWhenTheWindowIsClosed) {
    std::wstring command = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << "cannot start " << native::Utf8(command);
    CloseHandle(process.hThread);

    Found found{process.dwProcessId, nullptr};
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (found.window == nullptr && GetTickCount64() < deadline) {
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&found));
        if (found.window == nullptr) {
            Sleep(20);
        }
    }
    ASSERT_NE(found.window, nullptr) << "no window within 30 s";
    EXPECT_EQ(native::Utf8(native::Text(found.window)), "SkarvelV1.0");
    EXPECT_EQ(native::ClassName(found.window), L"SkarvelForm");
    // The program file carries the main icon that the window shows (which
    // the backend's tests read from the window itself).
    HMODULE file = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(LoadIconW(file, L"MAINICON"), nullptr);
    FreeLibrary(file);

    RECT outer{};
    GetWindowRect(found.window, &outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(found.window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 1);
    EXPECT_NEAR(outer.top - work.top, work.bottom - outer.bottom, 1);

    PostMessageW(found.window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0)
        << "the program goes on after its window was closed";
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 0U);
    CloseHandle(process.hProcess);
}

} // namespace
