// SPDX-License-Identifier: MIT
// Interrupts a program as a user at the console does, once it has begun to
// write a file:
//   win32_ctrl_event c|break [--inside] FOLDER PREFIX COMMAND-LINE
// starts COMMAND-LINE on this program's console, waits until a file or folder
// named PREFIX...tmp appears in FOLDER (with --inside: a folder holding a file
// named PREFIX..., the file a library writes there), sends Ctrl+C (c) or
// Ctrl+Break (break)
// (Ctrl+Break to the program's own process group), waits for the program to
// end and prints
//   exit code 0xC000013A, 0 temporary file(s) left
// Exit status 0 when it ended so (STATUS_CONTROL_C_EXIT, as Windows ends a
// program on Ctrl+C) and left nothing, 1 when not, 2 when it could not tell.
// scripts/ci-windows.sh runs it on skarvel-calc.exe writing --output, on a
// pseudo-terminal: wine delivers console events to a console it has made for
// a terminal.
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

// This program stays to count what is left; the event is for the other one.
static BOOL WINAPI Ignore(DWORD event) {
    (void)event;
    return TRUE;
}

// How many names match `pattern`; the first is left in `first` when given.
static unsigned Count(const wchar_t* pattern, wchar_t* first) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    if (first != NULL) {
        wcscpy(first, found.cFileName);
    }
    unsigned count = 0;
    do {
        ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

int wmain(int argc, wchar_t** argv) {
    const int inside = argc == 6 && wcscmp(argv[2], L"--inside") == 0;
    if (argc != 5 + inside || (wcscmp(argv[1], L"c") != 0 && wcscmp(argv[1], L"break") != 0)) {
        fprintf(stderr, "usage: win32_ctrl_event c|break [--inside] FOLDER PREFIX COMMAND-LINE\n");
        return 2;
    }
    const DWORD event = wcscmp(argv[1], L"c") == 0 ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
    const wchar_t* folder = argv[2 + inside];
    const wchar_t* prefix = argv[3 + inside];
    wchar_t* command = argv[4 + inside];
    wchar_t pattern[MAX_PATH];
    swprintf(pattern, MAX_PATH, L"%ls\\%ls*.tmp", folder, prefix);
    // A console of its own when it has none (AllocConsole fails when it has
    // one, which under wine need not have a window).
    AllocConsole();
    SetConsoleCtrlHandler(Ignore, TRUE);

    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // Ctrl+C reaches every process of the console (Windows keeps it from a
    // new process group); Ctrl+Break is sent to the program's own group.
    const DWORD flags = event == CTRL_BREAK_EVENT ? CREATE_NEW_PROCESS_GROUP : 0;
    if (!CreateProcessW(NULL, command, NULL, NULL, FALSE, flags, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "error: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    // Up to a minute for the temporary file to appear.
    int seen = 0;
    for (int wait = 0; wait < 60000 && !seen; ++wait) {
        wchar_t name[MAX_PATH];
        seen = Count(pattern, name) > 0;
        if (seen && inside) {
            wchar_t within[MAX_PATH];
            swprintf(within, MAX_PATH, L"%ls\\%ls\\%ls*", folder, name, prefix);
            seen = Count(within, NULL) > 0;
        }
        if (!seen && WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
            break;
        }
    }
    if (!seen) {
        fprintf(stderr, "error: no temporary file appeared before the program ended\n");
        return 2;
    }
    if (!GenerateConsoleCtrlEvent(event, event == CTRL_BREAK_EVENT ? process.dwProcessId : 0)) {
        fprintf(stderr, "error: GenerateConsoleCtrlEvent failed (error %lu)\n", GetLastError());
        TerminateProcess(process.hProcess, 1);
        return 2;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        fprintf(stderr, "error: the program did not end within a minute of the event\n");
        TerminateProcess(process.hProcess, 1);
        return 2;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    const unsigned left = Count(pattern, NULL);
    printf("exit code 0x%08lX, %u temporary file(s) left\n", code, left);
    return code == STATUS_CONTROL_C_EXIT && left == 0 ? 0 : 1;
}
