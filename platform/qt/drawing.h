// SPDX-License-Identifier: MIT
// Paints a platform::Drawing with Qt. Part of the Qt backend, not of the
// toolkit-free face: the picture tool and the Qt tests include it beside the
// backend's own picture widget.
#pragma once

#include "platform/platform.h"

#include <QImage>

namespace platform::qt {

// The drawing painted into a new image of its size times scale in device
// pixels, with that scale as the image's device pixel ratio, so that it keeps
// its size in logical pixels. At scale 1 it is exactly the picture the
// committed JPEG was encoded from. Needs a QGuiApplication (for the fonts).
// Throws std::invalid_argument for an empty drawing or a scale that is not
// positive.
QImage RenderDrawing(const Drawing& drawing, qreal scale);

} // namespace platform::qt
