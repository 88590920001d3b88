// SPDX-License-Identifier: MIT
// The picture: an owner-drawn STATIC window showing the row's JPEG at its
// natural size, or, on a screen with more than one device pixel per logical
// pixel, the row's drawing of the same picture (drawing.cpp). A row without a
// JPEG has its drawing drawn at every resolution. The face's mark is painted
// over it: translucent bands, outlines inside their boxes, and the note as a
// cell of the drawing.
#include "platform/win32/control.h"
#include "platform/win32/drawing.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

namespace backend {

namespace {

// The font size of a note on a picture that has no drawing to take it from:
// the size the window's tables are drawn with.
constexpr int kNoteFontPixels = 12;

// A rectangle filled with a colour let through at `alpha` (of 255) over what
// is painted there: a one-pixel bitmap of the colour stretched over it with
// a constant alpha.
void FillTranslucent(HDC dc, const RECT& rect, Color colour, std::uint8_t alpha) {
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP pixel = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (pixel != nullptr && bits != nullptr) {
        *static_cast<std::uint32_t*>(bits) =
            (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
        HGDIOBJ previous = SelectObject(memory, pixel);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
        GdiAlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      memory, 0, 0, 1, 1, blend);
        SelectObject(memory, previous);
    }
    if (pixel != nullptr) {
        DeleteObject(pixel);
    }
    DeleteDC(memory);
}

// The four sides of an outline `width` device pixels wide, inside `rect`.
void Outline(HDC dc, const RECT& rect, int width, COLORREF colour) {
    width = std::min({width, static_cast<int>(rect.right - rect.left + 1) / 2,
                      static_cast<int>(rect.bottom - rect.top + 1) / 2});
    if (width <= 0) {
        return;
    }
    win32::FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + width}, colour);
    win32::FillSolid(dc, {rect.left, rect.bottom - width, rect.right, rect.bottom}, colour);
    win32::FillSolid(dc, {rect.left, rect.top + width, rect.left + width, rect.bottom - width},
                     colour);
    win32::FillSolid(dc, {rect.right - width, rect.top + width, rect.right, rect.bottom - width},
                     colour);
}

// What the picture shows without its mark.
void DrawContent(const ControlImpl& control, const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const Drawing* drawing = control.face->Row().drawing;
    if (drawing != nullptr && (control.form->dpi > 96 || control.picture.bitmap == nullptr)) {
        win32::DrawDrawing(item.hDC, *drawing, {item.rcItem.left, item.rcItem.top},
                           control.form->dpi, control.font);
        return;
    }
    const win32::DecodedPicture& picture = control.picture;
    if (picture.bitmap == nullptr) {
        return;
    }
    HDC memory = CreateCompatibleDC(item.hDC);
    if (memory == nullptr) {
        return;
    }
    HGDIOBJ previous = SelectObject(memory, picture.bitmap);
    // At its natural size in layout units at the top left, not centred. At a
    // resolution above 96 dpi with no drawing to draw instead, the bitmap is
    // enlarged to that size, smoothly.
    const UINT dpi = control.form->dpi;
    if (dpi == 96) {
        BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, picture.width, picture.height, memory,
               0, 0, SRCCOPY);
    } else {
        const int previousMode = SetStretchBltMode(item.hDC, HALFTONE);
        SetBrushOrgEx(item.hDC, 0, 0, nullptr);
        StretchBlt(item.hDC, item.rcItem.left, item.rcItem.top, win32::Scale(picture.width, dpi),
                   win32::Scale(picture.height, dpi), memory, 0, 0, picture.width, picture.height,
                   SRCCOPY);
        SetStretchBltMode(item.hDC, previousMode);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void DrawPicture(const ControlImpl& control, const DRAWITEMSTRUCT& item) {
    DrawContent(control, item);
    const PictureMark& mark = static_cast<const Picture&>(*control.face).Mark();
    if (!mark.Empty()) {
        DrawMark(item.hDC, mark, {item.rcItem.left, item.rcItem.top}, control.form->dpi,
                 control.face->Row().drawing, control.font, win32::HighContrast());
    }
}

} // namespace

// A box's outline lies inside the frame a drawing's cell of that box is
// drawn with (its left and top lines on the box's edges, its right and bottom
// ones just outside), so that a marked cell keeps its frame and its text. In
// high contrast every line is in the highlight colour and nothing is filled:
// a translucent fill would muddy the system's chosen colours.
void DrawMark(HDC dc, const PictureMark& mark, POINT origin, UINT dpi, const Drawing* drawing,
              HFONT controlFont, bool highContrast) {
    const int frame = std::max(1, win32::Scale(1, dpi));
    for (const MarkBox& box : mark.boxes) {
        const MarkStyle style = MarkStyleOf(box.level);
        const RECT outer = win32::DeviceRect(origin, box.box, dpi);
        if (style.fillAlpha > 0 && !highContrast) {
            FillTranslucent(dc, outer, style.fill, style.fillAlpha);
        }
        if (style.lineWidth > 0) {
            const COLORREF line =
                highContrast ? GetSysColor(COLOR_HIGHLIGHT) : ToColorref(style.line);
            Outline(dc, {outer.left + frame, outer.top + frame, outer.right, outer.bottom},
                    std::max(1, win32::Scale(style.lineWidth, dpi)), line);
        }
    }
    if (mark.note.text.empty()) {
        return;
    }
    DrawingCell note = mark.note;
    if (highContrast) {
        note.fill = FromColorref(GetSysColor(COLOR_WINDOW));
        note.frame = FromColorref(GetSysColor(COLOR_WINDOWTEXT));
        note.ink = note.frame;
    }
    const win32::DrawingFonts fonts(drawing != nullptr ? drawing->font : FontRole::LatinUi,
                                    drawing != nullptr ? drawing->fontPixels : kNoteFontPixels, dpi,
                                    controlFont);
    win32::DrawCell(dc, note, origin, dpi, fonts);
}

const ControlKindTraits kPictureTraits = [] {
    ControlKindTraits kind;
    kind.style = [](const ControlRow&) -> DWORD { return SS_OWNERDRAW; };
    kind.showsRowText = false;
    kind.makeFace = [](const ControlRow& row, ControlImplPtr impl) -> std::unique_ptr<Control> {
        return std::make_unique<Picture>(row, std::move(impl));
    };
    // Decoded before the first control is made, so that a picture that does
    // not decode stops the window before it shows anything.
    kind.prepare = [](ControlImpl& control, const ControlRow& row) {
        if (!row.picture.empty()) {
            control.picture = win32::DecodeJpeg(row.picture);
        }
    };
    kind.drawItem = DrawPicture;
    kind.describe = [](const Control&, AccessibleFacts& facts) {
        facts.role = ROLE_SYSTEM_GRAPHIC;
    };
    return kind;
}();

} // namespace backend

// At once, as the face promises: the window may be busy for a while after
// the change that set the mark.
void Picture::MarkChanged() {
    HWND hwnd = Impl().hwnd;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// The JPEG's size, or the drawing's where the row has no JPEG.
int Picture::PictureWidth() const {
    const Drawing* drawing = Row().drawing;
    return Impl().picture.bitmap == nullptr && drawing != nullptr ? drawing->width
                                                                  : Impl().picture.width;
}

int Picture::PictureHeight() const {
    const Drawing* drawing = Row().drawing;
    return Impl().picture.bitmap == nullptr && drawing != nullptr ? drawing->height
                                                                  : Impl().picture.height;
}

} // namespace platform
