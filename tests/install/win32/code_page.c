// SPDX-License-Identifier: MIT
// Prints the ANSI and OEM code pages a Windows program runs with, as
//   ANSI code page 1252, OEM code page 437
// scripts/ci-windows.sh checks the first before it holds skarvel-calc.exe
// against the Linux build under that code page.
#include <stdio.h>
#include <windows.h>

int main(void) {
    printf("ANSI code page %u, OEM code page %u\n", GetACP(), GetOEMCP());
    return 0;
}
