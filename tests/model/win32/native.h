// SPDX-License-Identifier: MIT
// Driving Win32 windows from inside the test process: the message loop the
// program runs, input through SendInput, the clipboard, and reading a message
// box. Shared by the Win32 driver of the window model tests and the tests of
// the Win32 backend.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The window driver has a member of that name; the tests create windows only
// through the platform.
#undef CreateWindow

#include <string>
#include <string_view>
#include <vector>

namespace native {

// Runs the message loop as the program does (with the shortcuts and the
// dialog navigation of `window`, which may be nullptr) until no message is
// left and none has come for a few milliseconds.
void Settle(HWND window);
// Runs it for `milliseconds`.
void PumpFor(HWND window, int milliseconds);

std::wstring ClassName(HWND window);
std::wstring Text(HWND window);
std::string Utf8(std::wstring_view text);
std::wstring Wide(std::string_view text);

// The keyboard: a key pressed and released while modifiers are held, pressed
// in this order and released in the other.
struct Chord {
    WORD modifier = 0; // VK_CONTROL, VK_SHIFT, VK_MENU, or 0
    WORD second = 0;   // another one held with it, or 0
};
void Press(Chord chord, WORD virtualKey);
// A character typed through the input method path (VK_PACKET), any script.
void TypeCharacter(char32_t character);

// The mouse, in screen pixels.
void MoveMouse(POINT screen);
void Click();
// Whether TrackMouseEvent is watching for the mouse leaving `window`.
bool TracksMouse(HWND window);

// Context menus: chooses the entry whose whole text is `entry` in the next
// menu that opens in this thread, with the keyboard as a user does (down to
// it, then Return), from a timer that the menu's own modal loop runs. The
// menu is waited for two seconds at most.
void ChooseInNextMenu(std::wstring entry);
enum class MenuChoice {
    Waiting, // no menu has opened (yet)
    Chosen,
    NoEntry, // a menu opened without the entry; it was closed
};
// How the last ChooseInNextMenu went; it waits no longer.
MenuChoice MenuChoiceMade();

// The clipboard holds exactly this text (UTF-8); false when it cannot be
// opened.
bool SetClipboardText(HWND owner, std::string_view text);
std::string ClipboardText();

struct MessageBoxContent {
    std::string title;
    std::string text;
    bool errorIcon = false;
    std::vector<int> buttons; // ids of the visible buttons
};
MessageBoxContent ReadMessageBox(HWND box);

} // namespace native
