// SPDX-License-Identifier: MIT
#include "platform/win32/drawing.h"

#include "platform/win32/control.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace platform::win32 {

namespace {

using backend::ToColorref;

void Fill(HDC dc, const RECT& rect, Color colour) {
    FillSolid(dc, rect, ToColorref(colour));
}

// The face of a drawing's font role on this system. Where none of Windows'
// Chinese fonts is installed, no face is named and the character set alone
// lets the font mapper take whatever font the system has for it. Latin text
// is set in the face of the control the drawing is drawn in: the one the
// window's other controls show in that language, which every system has.
std::wstring DrawingFace(FontRole role, HFONT controlFont) {
    switch (role) {
    case FontRole::ChineseUi:
        return win32::ChineseUiFace();
    case FontRole::LatinUi:
        break;
    }
    LOGFONTW control{};
    if (controlFont == nullptr || GetObjectW(controlFont, sizeof control, &control) == 0) {
        return {};
    }
    return control.lfFaceName;
}

HFONT DrawingFont(FontRole role, int fontPixels, std::wstring_view face, bool bold, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = -win32::Scale(fontPixels, dpi);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // The character set of the role: a Chinese one, else the face's own.
    font.lfCharSet = role == FontRole::ChineseUi ? BYTE{GB2312_CHARSET} : BYTE{DEFAULT_CHARSET};
    font.lfQuality = CLEARTYPE_QUALITY;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

} // namespace

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    if (HBRUSH brush = CreateSolidBrush(colour)) {
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

DrawingFonts::DrawingFonts(FontRole role, int fontPixels, UINT dpi, HFONT controlFont) {
    const std::wstring face = DrawingFace(role, controlFont);
    fonts_[0] = DrawingFont(role, fontPixels, face, false, dpi);
    fonts_[1] = DrawingFont(role, fontPixels, face, true, dpi);
}

DrawingFonts::~DrawingFonts() {
    for (HFONT font : fonts_) {
        if (font != nullptr) {
            DeleteObject(font);
        }
    }
}

RECT DeviceRect(POINT origin, const Rect& box, UINT dpi) {
    return {origin.x + win32::Scale(box.left, dpi), origin.y + win32::Scale(box.top, dpi),
            origin.x + win32::Scale(box.left + box.width, dpi),
            origin.y + win32::Scale(box.top + box.height, dpi)};
}

void DrawCell(HDC dc, const DrawingCell& cell, POINT origin, UINT dpi, const DrawingFonts& fonts) {
    const int line = std::max(1, Scale(1, dpi));
    const RECT outer = DeviceRect(origin, cell.box, dpi);
    Fill(dc, outer, cell.fill);
    // The frame's right and bottom lines lie on the cell's right and
    // bottom edge, where the neighbour's left and top lines are.
    Fill(dc, {outer.left, outer.top, outer.right + line, outer.top + line}, cell.frame);
    Fill(dc, {outer.left, outer.bottom, outer.right + line, outer.bottom + line}, cell.frame);
    Fill(dc, {outer.left, outer.top, outer.left + line, outer.bottom + line}, cell.frame);
    Fill(dc, {outer.right, outer.top, outer.right + line, outer.bottom + line}, cell.frame);
    if (cell.text.empty()) {
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previous = SelectObject(dc, fonts.Font(cell.bold));
    SetTextColor(dc, ToColorref(cell.ink));
    const std::wstring text = Widen(cell.text);
    RECT inside{outer.left + line, outer.top + line, outer.right, outer.bottom};
    RECT measured = inside;
    constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, kFormat | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    RECT centred = inside;
    centred.top = inside.top + (inside.bottom - inside.top - height) / 2;
    centred.bottom = centred.top + height;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &centred, kFormat);
    SelectObject(dc, previous);
}

// The picture drawn from its description at the window's resolution: every
// line and letter at the screen's own pixels, where the JPEG would be an
// enlarged bitmap.
void DrawDrawing(HDC dc, const Drawing& drawing, POINT origin, UINT dpi, HFONT controlFont) {
    Fill(dc, DeviceRect(origin, {0, 0, drawing.width, drawing.height}, dpi), drawing.background);
    const DrawingFonts fonts(drawing.font, drawing.fontPixels, dpi, controlFont);
    for (const DrawingCell& cell : drawing.cells) {
        DrawCell(dc, cell, origin, dpi, fonts);
    }
}

} // namespace platform::win32
