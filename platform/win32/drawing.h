// SPDX-License-Identifier: MIT
// Paints a platform::Drawing with GDI. Part of the Win32 backend: the
// picture control draws its row's drawing with it on a screen with more than
// one device pixel per logical pixel, and paints the note of its mark as one
// of the drawing's cells.
#pragma once

#include "platform/win32/win32.h"

namespace platform::win32 {

// The fonts a drawing's cells are set in at a resolution, regular and bold,
// made for one painting.
class DrawingFonts {
public:
    DrawingFonts(FontRole role, int fontPixels, UINT dpi, HFONT controlFont);
    ~DrawingFonts();
    DrawingFonts(const DrawingFonts&) = delete;
    DrawingFonts& operator=(const DrawingFonts&) = delete;

    HFONT Font(bool bold) const { return fonts_[bold ? 1 : 0]; }

private:
    HFONT fonts_[2] = {};
};

// Fills a rectangle of device pixels with one colour.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

// A rectangle of a drawing (logical pixels), in device pixels from `origin`.
RECT DeviceRect(POINT origin, const Rect& box, UINT dpi);

// One cell as a drawing paints it: filled, framed (the frame's right and
// bottom lines on the cell's right and bottom edge), its text centred and
// wrapped inside the frame.
void DrawCell(HDC dc, const DrawingCell& cell, POINT origin, UINT dpi, const DrawingFonts& fonts);

// The drawing at a resolution, its top left corner at `origin` in device
// pixels: every line and letter at the screen's own pixels, where the JPEG
// would be an enlarged bitmap.
void DrawDrawing(HDC dc, const Drawing& drawing, POINT origin, UINT dpi, HFONT controlFont);

} // namespace platform::win32
