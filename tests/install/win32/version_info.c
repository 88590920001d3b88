// SPDX-License-Identifier: MIT
// Prints what Windows reads from a program file's version information and
// main icon, as Explorer's Properties > Details and its icons show them: one
// line for each item the command line names, in that order.
//
//   win32_version_info PROGRAM ITEM...
//
//   file-version   "file version A.B.C.D", the fixed file version
//   translation    "translation LLLL CP", the first language (4 hex digits)
//                  and code page (decimal) that the file lists
//   icon           "icon loaded" or "icon missing": MAINICON at 256 x 256
//   NAME           "NAME VALUE", the string NAME (FileVersion, ProductName,
//                  ...) from the string table of the first language; VALUE is
//                  "(none)" without such a string and "(no translation)" when
//                  the file lists no language
//
// The strings are printed in UTF-8. Exit status 1, after printing "no version
// information", when the file has none; 2 on a wrong command line.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static void PrintUtf8(const wchar_t* text) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = calloc(bytes > 0 ? bytes : 1, 1);
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, bytes, NULL, NULL);
    fputs(utf8, stdout);
    free(utf8);
}

// The first language and code page the file lists, or NULL.
static const WORD* Translation(void* info) {
    WORD* translation = NULL;
    UINT length = 0;
    if (!VerQueryValueW(info, L"\\VarFileInfo\\Translation", (void**)&translation, &length) ||
        length < 2 * sizeof *translation) {
        return NULL;
    }
    return translation;
}

static const wchar_t* Value(void* info, const wchar_t* name) {
    const WORD* translation = Translation(info);
    if (translation == NULL) {
        return L"(no translation)";
    }
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], name);
    wchar_t* value = NULL;
    UINT length = 0;
    return VerQueryValueW(info, path, (void**)&value, &length) && length > 0 ? value : L"(none)";
}

// Whether the file's MAINICON loads at 256 x 256, the size Explorer's large
// icons ask for.
static int IconLoads(const wchar_t* file) {
    HMODULE module = LoadLibraryExW(file, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) {
        return 0;
    }
    HANDLE icon = LoadImageW(module, L"MAINICON", IMAGE_ICON, 256, 256, 0);
    if (icon != NULL) {
        DestroyIcon((HICON)icon);
    }
    FreeLibrary(module);
    return icon != NULL;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fputs("usage: win32_version_info PROGRAM file-version|translation|icon|NAME...\n", stderr);
        return 2;
    }
    const wchar_t* file = argv[1];
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(file, &handle);
    void* info = size > 0 ? malloc(size) : NULL;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (info == NULL || !GetFileVersionInfoW(file, 0, size, info) ||
        !VerQueryValueW(info, L"\\", (void**)&fixed, &length) || length < sizeof *fixed) {
        puts("no version information");
        free(info);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        if (wcscmp(argv[i], L"file-version") == 0) {
            printf("file version %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
                   (unsigned long)LOWORD(fixed->dwFileVersionMS),
                   (unsigned long)HIWORD(fixed->dwFileVersionLS),
                   (unsigned long)LOWORD(fixed->dwFileVersionLS));
        } else if (wcscmp(argv[i], L"translation") == 0) {
            const WORD* translation = Translation(info);
            if (translation != NULL) {
                printf("translation %04x %u\n", translation[0], translation[1]);
            } else {
                puts("translation (none)");
            }
        } else if (wcscmp(argv[i], L"icon") == 0) {
            printf("icon %s\n", IconLoads(file) ? "loaded" : "missing");
        } else {
            PrintUtf8(argv[i]);
            putchar(' ');
            PrintUtf8(Value(info, argv[i]));
            putchar('\n');
        }
    }
    free(info);
    return 0;
}
