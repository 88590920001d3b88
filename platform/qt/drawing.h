// SPDX-License-Identifier: MIT
// Paints a platform::Drawing with Qt. Part of the Qt backend, not of the
// toolkit-free face: the picture tool and the Qt tests include it beside the
// backend's own picture widget.
#pragma once

#include "platform/platform.h"

#include <QFont>
#include <QImage>
#include <QRect>

#include <optional>
#include <span>

class QPainter;

namespace platform::qt {

// The drawing painted into a new image of its size times scale in device
// pixels, with that scale as the image's device pixel ratio, so that it keeps
// its size in logical pixels. At scale 1 it is exactly the picture the
// committed JPEG was encoded from. Needs a QGuiApplication (for the fonts).
// Throws std::invalid_argument for an empty drawing or a scale that is not
// positive.
QImage RenderDrawing(const Drawing& drawing, qreal scale);

// The device pixels per logical pixel of what the painter paints, when it puts
// every logical pixel on whole device pixels: a whole scale, the same across
// and down, and a shift of whole device pixels. Nothing otherwise (between
// device pixels, rotated, sheared).
std::optional<int> WholeDeviceRatio(const QPainter& painter);

// The font a drawing's texts are set in.
QFont DrawingFont(FontRole role, int pixels);

// Paints one cell of a drawing, in logical pixels: its fill, its frame, its
// text (in font, made bold for a bold cell).
void PaintCell(QPainter& painter, QFont& font, const DrawingCell& cell);

// The part of a mark's box that a mark covers, in device pixels at that ratio:
// inside the frame lines the drawing paints on the box's edges.
QRect MarkInterior(const Rect& box, qreal ratio);

// Paints the boxes of a mark (MarkStyleOf each level) over what the painter
// holds, which paints logical pixels at that ratio: each fill, then each
// outline along the inside of its box's frame, in whole device pixels.
void PaintMarkBoxes(QPainter& painter, std::span<const MarkBox> boxes, qreal ratio);

} // namespace platform::qt
