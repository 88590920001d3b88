// SPDX-License-Identifier: MIT
// The picture: an owner-drawn STATIC window showing the row's JPEG at its
// natural size, or, on a screen with more than one device pixel per logical
// pixel, the row's drawing of the same picture (drawing.cpp). A row without a
// JPEG has its drawing drawn at every resolution.
#include "platform/win32/control.h"
#include "platform/win32/drawing.h"

#include <stdexcept>
#include <string>

namespace platform {

namespace backend {

namespace {

void DrawPicture(const ControlImpl& control, const DRAWITEMSTRUCT& item) {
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

} // namespace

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
