// SPDX-License-Identifier: MIT
#include "platform/jpeg.h"
#include "platform/qt/drawing.h"
#include "platform/qt/widgets.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace qt {

PictureWidget::PictureWidget(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
    setMargin(0);
    setIndent(0);
}

// QImage::Format_RGB32 holds 0xffRRGGBB words, which are blue, green, red and
// 0xFF bytes in memory on the little-endian machines the program runs on: the
// decoder writes straight into the format the screen uses, sparing a
// conversion of the whole picture when it becomes a pixmap.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the picture is decoded as B, G, R, X bytes");

void PictureWidget::SetJpeg(std::span<const unsigned char> jpeg) {
    if (jpeg.empty()) {
        jpeg_ = QPixmap();
        shownRatio_ = 0;
        return;
    }
    QImage image;
    backend::DecodeJpeg(jpeg, [&image](int width, int height) {
        image = QImage(width, height, QImage::Format_RGB32);
        return backend::PixelBuffer{image.isNull() ? nullptr : image.bits(),
                                    static_cast<int>(image.bytesPerLine())};
    });
    jpeg_ = QPixmap::fromImage(image);
    shownRatio_ = 0;
    ShowAtScreenRatio();
}

void PictureWidget::SetDrawing(const Drawing* drawing) {
    if (drawing != nullptr) {
        const QSize size(drawing->width, drawing->height);
        if (!jpeg_.isNull() && size != jpeg_.size()) {
            throw std::runtime_error(
                "the drawing of the picture is " + std::to_string(size.width()) + " x " +
                std::to_string(size.height()) + " pixels, its JPEG " +
                std::to_string(jpeg_.width()) + " x " + std::to_string(jpeg_.height()));
        }
        if (drawing->fontPixels <= 0) {
            throw std::runtime_error("the drawing of the picture has no font size");
        }
    }
    drawing_ = drawing;
    shownRatio_ = 0;
    ShowAtScreenRatio();
}

void PictureWidget::ShowAtScreenRatio() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == shownRatio_) {
        return;
    }
    shownRatio_ = ratio;
    // At one device pixel per logical pixel the JPEG is the picture as
    // shipped; the drawing would only repeat it.
    QPixmap shown = jpeg_;
    if (drawing_ != nullptr && (ratio > 1 || jpeg_.isNull())) {
        // Runs inside the toolkit's event handling, where nothing may throw; a
        // failure is reported and the JPEG stays.
        Dispatch([&] { shown = QPixmap::fromImage(RenderDrawing(*drawing_, ratio)); });
    }
    setPixmap(shown);
    UpdateOpaque();
}

void PictureWidget::UpdateOpaque() {
    // Where the picture covers the whole widget nothing beneath it shows
    // through, so the window need not paint its background there first.
    const QSizeF shown = pixmap().deviceIndependentSize();
    setAttribute(Qt::WA_OpaquePaintEvent, shown.width() >= width() && shown.height() >= height());
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateOpaque();
}

namespace {

// The part of the picture a mark paints on, in logical pixels: its boxes, and
// its note's box with the frame lines on its edges.
QRect MarkBounds(const PictureMark& mark) {
    QRect bounds;
    for (const MarkBox& box : mark.boxes) {
        bounds |= QRect(box.box.left, box.box.top, box.box.width, box.box.height);
    }
    if (!mark.note.text.empty()) {
        const Rect& box = mark.note.box;
        bounds |= QRect(box.left - 1, box.top - 1, box.width + 3, box.height + 3);
    }
    return bounds;
}

} // namespace

void PictureWidget::SetMark(PictureMark mark) {
    // Only where the old mark or the new one lies is painted again.
    const QRect changed = MarkBounds(mark_) | MarkBounds(mark);
    mark_ = std::move(mark);
    update(changed);
}

bool PictureWidget::event(QEvent* event) {
    // Sent to every widget of a window that moved to another screen (and,
    // from Qt 6.6, when the ratio of the window's screen changes).
    bool ratioMayHaveChanged = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    ratioMayHaveChanged = ratioMayHaveChanged || event->type() == QEvent::DevicePixelRatioChange;
#endif
    if (ratioMayHaveChanged) {
        ShowAtScreenRatio();
    }
    return QLabel::event(event);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    // A screen's ratio can also change while the window stays on it.
    ShowAtScreenRatio();
    QLabel::paintEvent(event);
    if (mark_.Empty()) {
        return;
    }
    // The picture lies at the top left of the widget (no frame, no margin),
    // so its logical pixels are the widget's.
    QPainter painter(this);
    PaintMarkBoxes(painter, mark_.boxes, devicePixelRatioF());
    if (!mark_.note.text.empty()) {
        QFont font = drawing_ != nullptr ? DrawingFont(drawing_->font, drawing_->fontPixels)
                                         : DrawingFont(FontRole::ChineseUi, fontInfo().pixelSize());
        PaintCell(painter, font, mark_.note);
    }
}

} // namespace qt

// --- the face's Picture ----------------------------------------------------------

void Picture::MarkChanged() {
    static_cast<qt::PictureWidget*>(Impl().widget)->SetMark(mark_);
}

// In logical pixels: a drawing painted for a finer screen keeps the size.
int Picture::PictureWidth() const {
    return qRound(
        static_cast<const QLabel*>(Impl().widget)->pixmap().deviceIndependentSize().width());
}

int Picture::PictureHeight() const {
    return qRound(
        static_cast<const QLabel*>(Impl().widget)->pixmap().deviceIndependentSize().height());
}

} // namespace platform
