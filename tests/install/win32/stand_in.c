// SPDX-License-Identifier: MIT
// A Skarvel that does not close, for the setup program and the uninstaller to
// meet: it holds the mutex by which they find a running Skarvel, but has no
// window for them to close. It prints "holding" once it holds the mutex and
// then waits five minutes, longer than both of them wait for it.
//
//   win32_stand_in MUTEX
//
// The mutex's name comes from the command line, as the setup program's script
// names it, so this program follows whatever name the build gives it.
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: win32_stand_in MUTEX\n", stderr);
        return 2;
    }
    if (CreateMutexW(NULL, FALSE, argv[1]) == NULL) {
        fprintf(stderr, "cannot create the mutex %ls (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 1;
    }
    puts("holding");
    fflush(stdout);
    Sleep(300000);
    return 0;
}
