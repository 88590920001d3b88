// SPDX-License-Identifier: MIT
// skarvel.exe itself under Windows, seen from another process: it carries its
// main icon, opens its one window centred on the desktop, shows its layout and
// start-up texts to anyone who reads them with window messages, reacts to
// typing, picking and pasting sent from outside as it does to the user, and
// closing the window ends the program with exit status 0. Both program files,
// skarvel.exe and skarvel-calc.exe, carry their version information and the
// icon in every size.
//
// The program is the one built beside the tests, or the one SKARVEL_PROGRAM
// names (an installed copy: "C:\Program Files\Skarvel\skarvel.exe"). It
// speaks the language SKARVEL_LANG names where that is set, else the system's:
// a run on a prefix set to a language names it in
// SKARVEL_TEST_SYSTEM_LANGUAGE (zh, en), so that what Windows reports is
// checked, not assumed. Started with --lang or SKARVEL_LANG, it speaks the
// language named, and an unknown one is refused.
#include "tests/model/win32/native.h"

#include <winver.h>

#include "Unit1.h"
#include "WindowLanguage.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr ULONGLONG kPatience = 30000; // ms

struct Found {
    DWORD process;
    HWND window;
    std::wstring className;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == found->process && IsWindowVisible(window) &&
        native::ClassName(window) == found->className) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of that class the process shows, waiting for it.
HWND WaitForWindow(DWORD process, const wchar_t* className, ULONGLONG patience = kPatience) {
    Found found{process, nullptr, className};
    const ULONGLONG deadline = GetTickCount64() + patience;
    while (found.window == nullptr && GetTickCount64() < deadline) {
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&found));
        if (found.window == nullptr) {
            Sleep(20);
        }
    }
    return found.window;
}

std::wstring ProgramPath() {
    if (const char* named = std::getenv("SKARVEL_PROGRAM"); named != nullptr && *named != 0) {
        return native::Wide(named);
    }
    // The program sits beside the tests' build directory tree.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + native::Wide(SKARVEL_PROGRAM_FROM_TEST);
}

// skarvel-calc.exe: beside the program where that is named (installed), else
// where the build puts it.
std::wstring CalcPath() {
    if (const char* named = std::getenv("SKARVEL_PROGRAM"); named != nullptr && *named != 0) {
        std::wstring path = ProgramPath();
        path.erase(path.find_last_of(L"\\/") + 1);
        return path + L"skarvel-calc.exe";
    }
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + native::Wide(SKARVEL_CALC_FROM_TEST);
}

// A language named by a code ("zh", "en") in the variable, if it is set.
std::optional<Language> NamedLanguage(const char* variable) {
    const char* code = std::getenv(variable);
    if (code == nullptr || *code == 0) {
        return std::nullopt;
    }
    const std::optional<Language> language = LanguageOfTag(code);
    if (!language) {
        ADD_FAILURE() << variable << "=" << code << " names no language of the window";
    }
    return language;
}

// The language the program speaks when nothing names one.
Language SystemLanguage() {
    if (const auto system = NamedLanguage("SKARVEL_TEST_SYSTEM_LANGUAGE")) {
        return *system;
    }
    return ChooseLanguage(platform::UserLanguages());
}

// The language the program speaks when its command line names none.
Language DefaultLanguage() {
    if (const auto named = NamedLanguage("SKARVEL_LANG")) {
        return *named;
    }
    return SystemLanguage();
}

// The text of another process's window or control. GetWindowText does not
// ask another process's controls; WM_GETTEXT does.
std::string RemoteText(HWND window) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) == 0) {
        return "<no answer>";
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(copied);
    return native::Utf8(text);
}

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
    return TRUE;
}

// The resolution another process's window is drawn at: the layout's pixels
// are at 96 dpi, the window's are scaled by its own.
int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int Scale(int value, int dpi) {
    return MulDiv(value, dpi, 96);
}

// Where the layout puts a row, in the form's client area at the window's
// resolution: a control inside a group box sits at the group's offset.
RECT LayoutPlace(const platform::ControlRow& row, int dpi) {
    int left = row.left;
    int top = row.top;
    for (const platform::ControlRow& group : Form1Layout().controls) {
        if (!row.parent.empty() && group.name == row.parent) {
            left += group.left;
            top += group.top;
        }
    }
    const int deviceLeft = Scale(left, dpi);
    const int deviceTop = Scale(top, dpi);
    return RECT{deviceLeft, deviceTop, deviceLeft + Scale(row.width, dpi),
                deviceTop + Scale(row.height, dpi)};
}

class RunningProgram : public testing::Test {
protected:
    void SetUp() override { Start(L"", DefaultLanguage()); }

    // Starts the program with these arguments and waits for its window, which
    // speaks the language.
    void Start(const std::wstring& arguments, Language language) {
        language_ = language;
        std::wstring command = L"\"" + ProgramPath() + L"\"" + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process_))
            << "cannot start " << native::Utf8(command);
        CloseHandle(process_.hThread);
        process_.hThread = nullptr;
        form_ = WaitForWindow(process_.dwProcessId, SKARVEL_FORM_CLASS);
        ASSERT_NE(form_, nullptr) << "no window within 30 s";
    }

    void TearDown() override {
        if (process_.hProcess == nullptr) {
            return;
        }
        if (form_ != nullptr) {
            PostMessageW(form_, WM_CLOSE, 0, 0);
        }
        const bool ended = WaitForSingleObject(process_.hProcess, 30000) == WAIT_OBJECT_0;
        EXPECT_TRUE(ended) << "the program goes on after its window was closed";
        DWORD status = 1;
        if (ended) {
            GetExitCodeProcess(process_.hProcess, &status);
        } else {
            TerminateProcess(process_.hProcess, 1);
        }
        EXPECT_EQ(status, 0U);
        CloseHandle(process_.hProcess);
    }

    // The control the layout puts at the place of that row, found among the
    // window's children by its place and size alone.
    HWND Control(std::string_view name) const {
        const platform::ControlRow* row = nullptr;
        for (const platform::ControlRow& r : Form1Layout().controls) {
            if (r.name == name) {
                row = &r;
            }
        }
        if (row == nullptr) {
            ADD_FAILURE() << "the layout has no " << name;
            return nullptr;
        }
        const RECT wanted = LayoutPlace(*row, WindowDpi(form_));
        std::vector<HWND> children;
        EnumChildWindows(form_, CollectChild, reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
            RECT at{};
            GetWindowRect(child, &at);
            MapWindowPoints(nullptr, form_, reinterpret_cast<POINT*>(&at), 2);
            // A drop-down list's height is the system's, fitted to its font.
            const bool sameHeight = row->kind == platform::ControlKind::ComboBox ||
                                    at.bottom - at.top == wanted.bottom - wanted.top;
            if (at.left == wanted.left && at.top == wanted.top && at.right == wanted.right &&
                sameHeight) {
                return child;
            }
        }
        ADD_FAILURE() << "no control of the window is where the layout puts " << name;
        return nullptr;
    }

    std::string Text(std::string_view name) const { return RemoteText(Control(name)); }

    // Characters typed into a field, as WM_CHAR messages, after selecting its
    // whole text when replacing.
    void Type(std::string_view name, std::wstring_view characters, bool replace) const {
        HWND field = Control(name);
        DWORD_PTR ignored = 0;
        if (replace) {
            SendMessageTimeoutW(field, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 5000, &ignored);
        }
        for (const wchar_t c : characters) {
            SendMessageTimeoutW(field, WM_CHAR, c, 1, SMTO_ABORTIFHUNG, 5000, &ignored);
        }
    }

    std::vector<std::string> Classes() const {
        HWND list = Control("cbbPC");
        std::vector<std::string> items;
        const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            const auto length = SendMessageW(list, CB_GETLBTEXTLEN, i, 0);
            std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
            const auto copied =
                SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
            items.push_back(native::Utf8(item));
        }
        return items;
    }

    // Picks a class with the keyboard, as the user does with the list closed.
    void Pick(std::string_view item) const {
        HWND list = Control("cbbPC");
        const std::vector<std::string> items = Classes();
        int target = -1;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == item) {
                target = static_cast<int>(i);
            }
        }
        ASSERT_GE(target, 0) << item << " is not offered";
        for (std::size_t step = 0; step <= items.size(); ++step) {
            const auto at = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
            if (at == target) {
                return;
            }
            const WPARAM key = at < target ? VK_DOWN : VK_UP;
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(list, WM_KEYDOWN, key, 1, SMTO_ABORTIFHUNG, 5000, &ignored);
            SendMessageTimeoutW(list, WM_KEYUP, key, 0xC0000001, SMTO_ABORTIFHUNG, 5000, &ignored);
        }
        FAIL() << "the keyboard does not reach " << item;
    }

    PROCESS_INFORMATION process_{};
    HWND form_ = nullptr;
    Language language_ = Language::SimplifiedChinese;
};

TEST_F(RunningProgram, OpensCentredWithItsIcon) {
    EXPECT_EQ(RemoteText(form_), "SkarvelV1.0");
    // The program file carries the main icon that the window shows (which
    // the backend's tests read from the window itself).
    HMODULE file = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(LoadIconW(file, L"MAINICON"), nullptr);
    FreeLibrary(file);

    RECT outer{};
    GetWindowRect(form_, &outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 1);
    EXPECT_NEAR(outer.top - work.top, work.bottom - outer.bottom, 1);
    RECT client{};
    GetClientRect(form_, &client);
    const int dpi = WindowDpi(form_);
    EXPECT_EQ(client.right, Scale(892, dpi));
    EXPECT_EQ(client.bottom, Scale(335, dpi));
}

// Every control of the layout is where the layout puts it, with its text;
// the start-up fills the computed texts in for the default screw and C3.
TEST_F(RunningProgram, ShowsItsLayoutAndTheDefaultScrew) {
    const std::vector<std::pair<std::string_view, std::string>> computed = {
        {"txtLDrate", "32.5"},
        {"txtTVrate", "±30%"},
        {"edtST", "865 N.mm"},
        {"edtTV", "0.61~1.12 N.m"},
        {"edtTVK", "6.17~11.46 Kgf.cm"}};
    for (const platform::ControlRow& row : Form1Layout(language_).controls) {
        HWND control = Control(row.name);
        if (control == nullptr || row.kind == platform::ControlKind::Picture ||
            row.kind == platform::ControlKind::ComboBox) {
            continue;
        }
        std::string wanted(row.text);
        for (const auto& [name, text] : computed) {
            if (row.name == name) {
                wanted = text;
            }
        }
        EXPECT_EQ(RemoteText(control), wanted) << row.name;
    }
    EXPECT_EQ(Classes(), (std::vector<std::string>{"C0", "C1", "C3", "C5", "C7"}));
    EXPECT_EQ(SendMessageW(Control("cbbPC"), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text("cbbPC"), "C3");
}

// How the program is told its language: the command line, SKARVEL_LANG (which
// the command line overrides), or neither, and what it then speaks.
struct LanguageStart {
    const char* name;
    const wchar_t* arguments;
    const wchar_t* environment;       // SKARVEL_LANG; nullptr: not set
    std::optional<Language> expected; // nothing: the system's
};

void PrintTo(const LanguageStart& start, std::ostream* out) {
    *out << start.name;
}

// SKARVEL_LANG as a case sets it for the programs started meanwhile (nullptr:
// not set), restored afterwards.
class ScopedLanguageVariable {
public:
    explicit ScopedLanguageVariable(const wchar_t* value) {
        wchar_t old[64] = {};
        const DWORD length = GetEnvironmentVariableW(L"SKARVEL_LANG", old, 64);
        if (length > 0 && length < 64) {
            old_ = std::wstring(old, length);
        }
        SetEnvironmentVariableW(L"SKARVEL_LANG", value);
    }
    ~ScopedLanguageVariable() {
        SetEnvironmentVariableW(L"SKARVEL_LANG", old_ ? old_->c_str() : nullptr);
    }
    ScopedLanguageVariable(const ScopedLanguageVariable&) = delete;
    ScopedLanguageVariable& operator=(const ScopedLanguageVariable&) = delete;

private:
    std::optional<std::wstring> old_;
};

class ProgramLanguage : public RunningProgram, public testing::WithParamInterface<LanguageStart> {
protected:
    void SetUp() override {
        const LanguageStart& start = GetParam();
        // The program gets the case's SKARVEL_LANG, whatever the test itself
        // runs with.
        const ScopedLanguageVariable variable(start.environment);
        Start(start.arguments, start.expected ? *start.expected : SystemLanguage());
    }
};

// Every caption and group title in the language, read from outside; the
// window's title is the same in every language.
TEST_P(ProgramLanguage, ShowsTheTextsOfItsLanguage) {
    EXPECT_EQ(RemoteText(form_), "SkarvelV1.0");
    for (const platform::ControlRow& row : Form1Layout(language_).controls) {
        if (row.kind == platform::ControlKind::Label ||
            row.kind == platform::ControlKind::GroupBox) {
            EXPECT_EQ(Text(row.name), row.text) << row.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ProgramLanguage,
    testing::Values(
        LanguageStart{"LangEn", L" --lang en", nullptr, Language::English},
        LanguageStart{"LangZh", L" --lang zh", nullptr, Language::SimplifiedChinese},
        LanguageStart{"VariableEn", L"", L"en", Language::English},
        LanguageStart{"VariableZh", L"", L"zh", Language::SimplifiedChinese},
        LanguageStart{"LangOverVariable", L" --lang zh", L"en", Language::SimplifiedChinese},
        LanguageStart{"System", L"", nullptr, std::nullopt},
        // SKARVEL_LANG is read as a language tag, and one naming
        // neither language leaves the choice to the system.
        LanguageStart{"VariableRegion", L"", L"zh-CN", Language::SimplifiedChinese},
        LanguageStart{"VariableUpperCase", L"", L"EN", Language::English},
        LanguageStart{"VariableUnknown", L"", L"de", std::nullopt},
        LanguageStart{"LangOverUnknownVariable", L" --lang en", L"tlh", Language::English}),
    [](const testing::TestParamInfo<LanguageStart>& info) { return info.param.name; });

// What the program writes to standard error and its exit status, for a start
// that must not open a window.
struct Refusal {
    std::string error;
    DWORD status = 0;
};

Refusal RunRefused(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    Refusal refusal;
    if (!CreatePipe(&read, &write, &inherit, 0)) {
        ADD_FAILURE() << "no pipe";
        return refusal;
    }
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + ProgramPath() + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = write;
    startup.hStdOutput = write;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(write);
    if (!started) {
        CloseHandle(read);
        ADD_FAILURE() << "cannot start " << native::Utf8(command);
        return refusal;
    }
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        refusal.error.append(buffer, got);
    }
    CloseHandle(read);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &refusal.status);
    } else {
        TerminateProcess(process.hProcess, 1);
        ADD_FAILURE() << "the program goes on";
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return refusal;
}

struct BadLanguage {
    const char* name;
    const wchar_t* arguments;
    const wchar_t* environment;
    const char* named; // what the message must quote
};

void PrintTo(const BadLanguage& bad, std::ostream* out) {
    *out << bad.name;
}

class ProgramBadLanguage : public testing::TestWithParam<BadLanguage> {};

// An unknown language on the command line is refused before any window: a
// message naming it on standard error and exit status 2.
TEST_P(ProgramBadLanguage, IsRefusedWithExitStatusTwo) {
    const BadLanguage& bad = GetParam();
    const ScopedLanguageVariable variable(bad.environment);
    const Refusal refusal = RunRefused(bad.arguments);
    EXPECT_EQ(refusal.status, 2U);
    EXPECT_NE(refusal.error.find(bad.named), std::string::npos) << refusal.error;
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ProgramBadLanguage,
    testing::Values(BadLanguage{"LangFr", L" --lang fr", nullptr, "fr"},
                    BadLanguage{"LangRegion", L" --lang zh-CN", nullptr, "zh-CN"},
                    BadLanguage{"BadLangOverGoodVariable", L" --lang de", L"en", "de"}),
    [](const testing::TestParamInfo<BadLanguage>& info) { return info.param.name; });

// What a start with no console and no standard handles (from Explorer or a
// shortcut) shows: the text of its message box and the exit status once the
// box is closed.
struct BoxedNotice {
    std::string text;
    DWORD status = 0;
};

BoxedNotice RunWithoutConsole(const std::wstring& arguments) {
    BoxedNotice notice;
    std::wstring command = L"\"" + ProgramPath() + L"\"" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << native::Utf8(command);
        return notice;
    }
    HWND box = WaitForWindow(process.dwProcessId, L"#32770");
    if (box == nullptr) {
        ADD_FAILURE() << "no message box";
    } else {
        // The box's text is its one static control with text (the icon is
        // another, without).
        std::vector<HWND> children;
        EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
            if (native::ClassName(child) != L"Static") {
                continue;
            }
            std::string text = RemoteText(child);
            // Lines as the program wrote them, whatever breaks the box keeps.
            std::erase(text, '\r');
            if (text.size() > notice.text.size()) {
                notice.text = text;
            }
        }
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &notice.status);
    } else {
        TerminateProcess(process.hProcess, 1);
        ADD_FAILURE() << "the program goes on";
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return notice;
}

struct Unseen {
    const char* name;
    const wchar_t* arguments;
    const char* text; // the box's text
    DWORD status;
};

void PrintTo(const Unseen& unseen, std::ostream* out) {
    *out << unseen.name;
}

class ProgramWithoutConsole : public testing::TestWithParam<Unseen> {};

// Standard output and standard error go nowhere: the usage and an error on
// the command line are shown in a message box instead, whole, and the
// program ends when it is closed.
TEST_P(ProgramWithoutConsole, ShowsUsageAndErrorsInAMessageBox) {
    const Unseen& unseen = GetParam();
    const ScopedLanguageVariable variable(nullptr);
    const BoxedNotice notice = RunWithoutConsole(unseen.arguments);
    EXPECT_EQ(notice.text, unseen.text);
    EXPECT_EQ(notice.status, unseen.status);
}

// The usage as the box shows it: without the line break that ends it.
const std::string kUsageInABox(WindowUsage().substr(0, WindowUsage().find_last_not_of('\n') + 1));

INSTANTIATE_TEST_SUITE_P(
    Starts, ProgramWithoutConsole,
    testing::Values(Unseen{"Help", L" --help", kUsageInABox.c_str(), 0},
                    Unseen{"UnknownLang", L" --lang de",
                           "skarvel: --lang: unknown language \"de\" (use zh or en)\n"
                           "Try 'skarvel --help'.",
                           2},
                    Unseen{"LangWithoutValue", L" --lang",
                           "skarvel: --lang needs a language (zh or en)\n"
                           "Try 'skarvel --help'.",
                           2}),
    [](const testing::TestParamInfo<Unseen>& info) { return info.param.name; });

// Started from a console (cmd.exe, PowerShell) without standard handles of
// its own, as a program of the Windows subsystem is, the program writes its
// usage to that console and shows no box.
TEST(ProgramInAConsole, WritesItsUsageToTheConsoleItWasStartedFrom) {
    const bool hadConsole = GetConsoleWindow() != nullptr;
    if (!hadConsole && !AllocConsole()) {
        GTEST_SKIP() << "no console can be made here";
    }
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &before));

    std::wstring command = L"\"" + ProgramPath() + L"\" --help";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    DWORD status = 1;
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &status);
    } else {
        ADD_FAILURE() << "the program goes on (a message box?)";
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0U);

    // What the console shows from the line the cursor was on.
    CONSOLE_SCREEN_BUFFER_INFO after{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &after));
    const SHORT width = after.dwSize.X;
    const int lines = after.dwCursorPosition.Y - before.dwCursorPosition.Y + 1;
    std::wstring shown(static_cast<std::size_t>(width) * static_cast<std::size_t>(lines), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                COORD{0, before.dwCursorPosition.Y}, &read);
    shown.resize(read);
    CloseHandle(console);
    if (!hadConsole) {
        FreeConsole();
    }
    EXPECT_NE(shown.find(L"Usage: skarvel [--lang zh|en]"), std::wstring::npos)
        << native::Utf8(shown);
    EXPECT_NE(shown.find(L"-h, --help    show this help and exit"), std::wstring::npos)
        << native::Utf8(shown);
}

TEST_F(RunningProgram, ReactsToTypingAndPickingFromOutside) {
    Type("edtFa0", L"1x000", true); // the letter is filtered out
    EXPECT_EQ(Text("edtFa0"), "1000");
    EXPECT_EQ(Text("edtST"), "288 N.mm");
    EXPECT_EQ(Classes(), (std::vector<std::string>{"C0", "C1", "C3", "C5"}));
    Pick("C5");
    EXPECT_EQ(Text("txtTVrate"), "±50%");
    EXPECT_EQ(Text("edtTV"), "0.14~0.43 N.m");
    EXPECT_EQ(Text("edtTVK"), "1.47~4.41 Kgf.cm");
    // A new lead refills the list and blanks the picked class's texts.
    Type("edtPh", L"5", true);
    EXPECT_EQ(Text("edtST"), "204 N.mm");
    EXPECT_EQ(Text("txtTVrate"), "----");
    EXPECT_EQ(Text("edtTV"), "----");
}

// A paste the window cannot read shows one error box, titled with the
// application's title; after it is closed the window goes on.
TEST_F(RunningProgram, ShowsAnErrorBoxForABadPaste) {
    HWND lead = Control("edtPh");
    ASSERT_TRUE(native::SetClipboardText(nullptr, "abc"));
    SendMessageW(lead, EM_SETSEL, 0, -1);
    // Posted: the handler shows a modal box, which would hold a sent message.
    PostMessageW(lead, WM_PASTE, 0, 0);
    HWND box = WaitForWindow(process_.dwProcessId, L"#32770");
    ASSERT_NE(box, nullptr) << "no error box";
    EXPECT_EQ(RemoteText(box), "SkarvelV1.0");
    std::vector<HWND> children;
    EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
    bool quoted = false;
    for (HWND child : children) {
        quoted = quoted || RemoteText(child).find("'abc'") != std::string::npos;
    }
    EXPECT_TRUE(quoted) << "the box does not quote the pasted text";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    const ULONGLONG deadline = GetTickCount64() + kPatience;
    while (IsWindow(box) != 0 && GetTickCount64() < deadline) {
        Sleep(20);
    }
    EXPECT_EQ(IsWindow(box), 0) << "the error box does not close";

    Type("edtPh", L"5", true);
    EXPECT_EQ(Text("edtST"), "611 N.mm");
}

// The setup program and the uninstaller find a running Skarvel by its mutex:
// there while the program runs, gone once it has ended.
TEST_F(RunningProgram, HoldsItsMutexUntilItEnds) {
    HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, SKARVEL_RUNNING_MUTEX);
    EXPECT_NE(running, nullptr) << "no mutex while the program runs";
    if (running != nullptr) {
        CloseHandle(running);
    }
    PostMessageW(form_, WM_CLOSE, 0, 0);
    form_ = nullptr;
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kPatience)), WAIT_OBJECT_0)
        << "the program goes on after its window was closed";
    running = OpenMutexW(SYNCHRONIZE, FALSE, SKARVEL_RUNNING_MUTEX);
    EXPECT_EQ(running, nullptr) << "the mutex outlives the program";
    if (running != nullptr) {
        CloseHandle(running);
    }
}

struct ProgramFile {
    const char* fileName;
    std::wstring (*path)();
    const char* description;
};

void PrintTo(const ProgramFile& program, std::ostream* out) {
    *out << program.fileName;
}

// One value of the version information's Chinese (Simplified) block.
std::string VersionValue(const std::vector<char>& info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\080403A8\\" + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
        return "<none>";
    }
    // The length counts the terminating zero.
    return native::Utf8(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
}

class ProgramFiles : public testing::TestWithParam<ProgramFile> {};

// What Explorer's properties, the shortcut and the uninstall entry show of
// each program file: its version information, and the main icon with an
// image in 32-bit colour for every size Windows shows it at (so that none is
// an enlarged smaller one), also at 125 % to 200 %.
TEST_P(ProgramFiles, CarryTheirVersionInformationAndTheIconInEverySize) {
    const ProgramFile& program = GetParam();
    const std::wstring path = program.path();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0U) << native::Utf8(path);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixed, &length));
    const auto* version = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    const std::string numbers = std::to_string(HIWORD(version->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(version->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(version->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(version->dwFileVersionLS));
    EXPECT_EQ(numbers, SKARVEL_TEST_VERSION);
    EXPECT_EQ(VersionValue(info, L"FileVersion"), SKARVEL_TEST_VERSION);
    EXPECT_EQ(VersionValue(info, L"ProductName"), "Skarvel");
    EXPECT_EQ(VersionValue(info, L"FileDescription"), program.description);
    EXPECT_EQ(VersionValue(info, L"OriginalFilename"), program.fileName);
    EXPECT_EQ(VersionValue(info, L"CompanyName"), "the Skarvel developers");
    EXPECT_EQ(VersionValue(info, L"LegalCopyright"), "Copyright (c) 2026 the Skarvel developers");

    HMODULE file = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    HRSRC found = FindResourceW(file, L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(file, found)));
    const DWORD bytes = SizeofResource(file, found);
    ASSERT_GE(bytes, 6U);
    const auto word = [&](DWORD at) {
        return static_cast<unsigned>(group[at] | group[at + 1] << 8);
    };
    const unsigned count = word(4);
    ASSERT_EQ(bytes, 6 + 14 * count);
    std::vector<int> sizes;
    for (unsigned i = 0; i < count; ++i) {
        const DWORD entry = 6 + 14 * i;
        // A width or height of 0 stands for 256.
        const int width = group[entry] == 0 ? 256 : group[entry];
        const int height = group[entry + 1] == 0 ? 256 : group[entry + 1];
        EXPECT_EQ(width, height);
        EXPECT_EQ(word(entry + 6), 32U) << "bits per pixel of the " << width << " image";
        sizes.push_back(width);
        // Windows finds the image of that size itself.
        auto* icon = static_cast<HICON>(LoadImageW(file, L"MAINICON", IMAGE_ICON, width, width, 0));
        ASSERT_NE(icon, nullptr) << width;
        ICONINFO parts{};
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        BITMAP colour{};
        GetObjectW(parts.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, width);
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(icon);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    FreeLibrary(file);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFiles,
                         testing::Values(ProgramFile{"skarvel.exe", ProgramPath, "Skarvel"},
                                         ProgramFile{"skarvel-calc.exe", CalcPath,
                                                     "Skarvel command-line calculator"}),
                         [](const testing::TestParamInfo<ProgramFile>& info) {
                             return info.index == 0 ? std::string("Window")
                                                    : std::string("Calculator");
                         });

} // namespace
