// SPDX-License-Identifier: MIT
// Paints a platform::Drawing with GDI. Part of the Win32 backend: the
// picture control draws its row's drawing with it on a screen with more than
// one device pixel per logical pixel.
#pragma once

#include "platform/win32/win32.h"

namespace platform::win32 {

// The drawing at a resolution, its top left corner at `origin` in device
// pixels: every line and letter at the screen's own pixels, where the JPEG
// would be an enlarged bitmap.
void DrawDrawing(HDC dc, const Drawing& drawing, POINT origin, UINT dpi, HFONT controlFont);

} // namespace platform::win32
