// SPDX-License-Identifier: MIT
// Works a setup program's window as a user does, through window messages, in
// the shown top-level window whose title starts with TITLE (waiting up to 30 s
// for it and for the control):
//
//   win32_ui_driver click TITLE ID          presses the wizard's button ID
//                                           (1 Next, 2 Cancel)
//   win32_ui_driver text TITLE ID [TEXT]    prints the text of the shown
//                                           control ID in UTF-8, after waiting
//                                           until it is TEXT when given
//   win32_ui_driver checked TITLE ID        prints 1 when the check box ID is
//                                           ticked, else 0
//   win32_ui_driver toggle TITLE ID         clicks the check box ID
//
// Exit status 1 when the window or the control did not appear in time, 2 on a
// wrong command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static const wchar_t* gTitle;
static int gId;
static HWND gFound;

static BOOL CALLBACK FindTopLevel(HWND window, LPARAM unused) {
    (void)unused;
    wchar_t title[256];
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 256) > 0 &&
        wcsncmp(title, gTitle, wcslen(gTitle)) == 0) {
        gFound = window;
        return FALSE;
    }
    return TRUE;
}

static BOOL CALLBACK FindChild(HWND window, LPARAM unused) {
    (void)unused;
    if (IsWindowVisible(window) && GetDlgCtrlID(window) == gId) {
        gFound = window;
        return FALSE;
    }
    return TRUE;
}

// The window's text, read as another process reads it; the caller frees it.
static wchar_t* Text(HWND window) {
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    wchar_t* text = calloc(length + 1, sizeof *text);
    SendMessageW(window, WM_GETTEXT, length + 1, (LPARAM)text);
    return text;
}

// Waits for the shown top-level window titled gTitle, or with gId set for its
// shown control gId (showing WANTED when it is not NULL), and returns it;
// NULL when it did not come within 30 s.
static HWND WaitFor(const wchar_t* wanted) {
    for (int i = 0; i < 300; ++i) {
        gFound = NULL;
        EnumWindows(FindTopLevel, 0);
        if (gFound != NULL && gId != 0) {
            HWND top = gFound;
            gFound = NULL;
            EnumChildWindows(top, FindChild, 0);
        }
        if (gFound != NULL) {
            if (wanted == NULL) {
                return gFound;
            }
            wchar_t* text = Text(gFound);
            int same = wcscmp(text, wanted) == 0;
            free(text);
            if (same) {
                return gFound;
            }
        }
        Sleep(100);
    }
    return NULL;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        fputs("usage: win32_ui_driver click|text|checked|toggle TITLE ID [TEXT]\n", stderr);
        return 2;
    }
    gTitle = argv[2];
    int id = _wtoi(argv[3]);
    if (wcscmp(argv[1], L"click") == 0) {
        HWND top = WaitFor(NULL);
        if (top != NULL) {
            PostMessageW(top, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(top, id));
        }
        return top != NULL ? 0 : 1;
    }
    gId = id;
    HWND control = WaitFor(argc > 4 ? argv[4] : NULL);
    if (control == NULL) {
        fprintf(stderr, "no control %d%s%ls in a window titled %ls\n", id,
                argc > 4 ? " showing " : "", argc > 4 ? argv[4] : L"", gTitle);
        return 1;
    }
    if (wcscmp(argv[1], L"checked") == 0) {
        printf("%d\n", SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else if (wcscmp(argv[1], L"toggle") == 0) {
        SendMessageW(control, BM_CLICK, 0, 0);
    } else {
        wchar_t* text = Text(control);
        int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
        char* utf8 = calloc(bytes, 1);
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, bytes, NULL, NULL);
        fputs(utf8, stdout);
        free(utf8);
        free(text);
    }
    return 0;
}
