// SPDX-License-Identifier: MIT
#include "platform/qt/drawing.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QtMath>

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
    QFont font(Family(drawing.font));
    font.setPixelSize(drawing.fontPixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.fillRect(QRect(0, 0, drawing.width, drawing.height), ToQColor(drawing.background));
    for (const DrawingCell& cell : drawing.cells) {
        const QRect box = ToQRect(cell.box);
        painter.fillRect(box, ToQColor(cell.fill));
        // A one-pixel pen on an integer rectangle covers its left and top
        // edges and the lines at left + width and top + height.
        painter.setPen(ToQColor(cell.frame));
        painter.drawRect(box);
        font.setBold(cell.bold);
        painter.setFont(font);
        painter.setPen(ToQColor(cell.ink));
        // The text is centred between the frame lines.
        painter.drawText(box.adjusted(1, 1, 0, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(cell.text));
    }
    return image;
}

} // namespace platform::qt
