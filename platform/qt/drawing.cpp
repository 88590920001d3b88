// SPDX-License-Identifier: MIT
#include "platform/qt/drawing.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform::qt {

namespace {

QColor ToQColor(Color colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

QRect ToQRect(const Rect& rect) {
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

// The family of each role. The committed JPEG was drawn with this one, and
// the sharp picture on finer screens must show the same letters.
QString Family(FontRole role) {
    switch (role) {
    case FontRole::ChineseUi:
    case FontRole::LatinUi: // the same family has the Latin letters the window shows
        break;
    }
    return QStringLiteral("WenQuanYi Micro Hei");
}

} // namespace

std::optional<int> WholeDeviceRatio(const QPainter& painter) {
    const QTransform& transform = painter.deviceTransform();
    const qreal scale = transform.m11();
    if (transform.type() > QTransform::TxScale || scale < 1 || scale != qFloor(scale) ||
        transform.m22() != scale || transform.dx() != qFloor(transform.dx()) ||
        transform.dy() != qFloor(transform.dy())) {
        return std::nullopt;
    }
    return static_cast<int>(scale);
}

void PaintCell(QPainter& painter, QFont& font, const DrawingCell& cell) {
    const QRect box = ToQRect(cell.box);
    painter.fillRect(box, ToQColor(cell.fill));
    // A one-pixel pen on an integer rectangle covers its left and top
    // edges and the lines at left + width and top + height.
    const QColor frame = ToQColor(cell.frame);
    if (WholeDeviceRatio(painter) == 1) {
        // On whole device pixels, one per logical pixel: those four lines,
        // filled; Qt strokes even a one-pixel outline as a path, which costs
        // many times more. (Scaled, the stroke bevels its outer corners; it
        // stays.)
        const int right = box.left() + box.width();
        const int bottom = box.top() + box.height();
        painter.fillRect(QRect(box.left(), box.top(), box.width() + 1, 1), frame);
        painter.fillRect(QRect(box.left(), bottom, box.width() + 1, 1), frame);
        painter.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 1), frame);
        painter.fillRect(QRect(right, box.top() + 1, 1, box.height() - 1), frame);
    } else {
        painter.setPen(frame);
        painter.drawRect(box);
    }
    font.setBold(cell.bold);
    painter.setFont(font);
    painter.setPen(ToQColor(cell.ink));
    // The text is centred between the frame lines.
    painter.drawText(box.adjusted(1, 1, 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(cell.text));
}

QFont DrawingFont(FontRole role, int pixels) {
    QFont font(Family(role));
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

namespace {

// Fills a rectangle of device pixels 64 lines at a time: Qt's raster engine
// hands a translucent fill of a hundred lines or more to its thread pool, and
// starting and waiting for those threads costs more than the mark's fills
// themselves. The pixels are the same.
void FillInStrips(QPainter& painter, const QRect& area, const QColor& colour) {
    constexpr int kLines = 64;
    for (int top = area.top(); top <= area.bottom(); top += kLines) {
        painter.fillRect(
            QRect(area.left(), top, area.width(), std::min(kLines, area.bottom() - top + 1)),
            colour);
    }
}

} // namespace

QRect MarkInterior(const Rect& box, qreal ratio) {
    // A frame line on the logical edge x, one logical pixel wide, is filled
    // by Qt over the device pixels whose centres lie in ((x - 0.5) * ratio,
    // (x + 0.5) * ratio]: the pixel right of x at a ratio of 1, the pixels
    // astride x at 2. The inside is what lies between the box's lines.
    const auto firstPixelAfter = [ratio](qreal logical) { return qFloor(logical * ratio + 0.5); };
    const int left = firstPixelAfter(box.left + 0.5);
    const int top = firstPixelAfter(box.top + 0.5);
    const int right = firstPixelAfter(box.left + box.width - 0.5) - 1;
    const int bottom = firstPixelAfter(box.top + box.height - 0.5) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void PaintMarkBoxes(QPainter& painter, std::span<const MarkBox> boxes, qreal ratio) {
    if (boxes.empty()) {
        return;
    }
    painter.save();
    // In device pixels, so that every edge falls on a whole pixel and stays
    // sharp at fractional ratios as well.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio), /*combine=*/true);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const MarkBox& mark : boxes) {
        const MarkStyle style = MarkStyleOf(mark.level);
        const QRect inside = MarkInterior(mark.box, ratio);
        if (inside.isEmpty()) {
            continue;
        }
        if (style.fillAlpha > 0) {
            QColor fill = ToQColor(style.fill);
            fill.setAlpha(style.fillAlpha);
            FillInStrips(painter, inside, fill);
        }
        if (style.lineWidth > 0) {
            const QColor line = ToQColor(style.line);
            const int width = std::max(1, qRound(style.lineWidth * ratio));
            const int across = std::min({width, inside.width() / 2, inside.height() / 2});
            if (across <= 0) {
                continue;
            }
            // Four strips that meet at the corners without overlapping, so
            // that a translucent line colour would not darken them.
            painter.fillRect(QRect(inside.left(), inside.top(), inside.width(), across), line);
            painter.fillRect(
                QRect(inside.left(), inside.bottom() - across + 1, inside.width(), across), line);
            const int sideHeight = inside.height() - 2 * across;
            painter.fillRect(QRect(inside.left(), inside.top() + across, across, sideHeight), line);
            painter.fillRect(
                QRect(inside.right() - across + 1, inside.top() + across, across, sideHeight),
                line);
        }
    }
    painter.restore();
}

QImage RenderDrawing(const Drawing& drawing, qreal scale) {
    if (drawing.width <= 0 || drawing.height <= 0 || drawing.fontPixels <= 0) {
        throw std::invalid_argument("the drawing has no size or no font size");
    }
    if (!(scale > 0) || drawing.width * scale > 32768 || drawing.height * scale > 32768) {
        throw std::invalid_argument("the drawing cannot be painted at scale " +
                                    std::to_string(scale));
    }
    // Three bytes a pixel, red first: what the JPEG encoder takes as it is.
    QImage image(qCeil(drawing.width * scale), qCeil(drawing.height * scale),
                 QImage::Format_RGB888);
    if (image.isNull()) {
        throw std::runtime_error("not enough memory for the drawing");
    }
    image.setDevicePixelRatio(scale);

    // Painted in logical pixels; the device pixel ratio scales the lines and
    // lays the text out at the font's device size, so that the glyphs are
    // hinted and smoothed for the device pixels instead of being enlarged.
    QPainter painter(&image);
    QFont font = DrawingFont(drawing.font, drawing.fontPixels);
    painter.setFont(font);
    painter.fillRect(QRect(0, 0, drawing.width, drawing.height), ToQColor(drawing.background));
    for (const DrawingCell& cell : drawing.cells) {
        PaintCell(painter, font, cell);
    }
    return image;
}

} // namespace platform::qt
