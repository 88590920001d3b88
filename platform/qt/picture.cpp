// SPDX-License-Identifier: MIT
#include "platform/jpeg.h"
#include "platform/qt/widgets.h"

#include <QImage>
#include <QPixmap>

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
    QImage image;
    backend::DecodeJpeg(jpeg, [&image](int width, int height) {
        image = QImage(width, height, QImage::Format_RGB32);
        return backend::PixelBuffer{image.isNull() ? nullptr : image.bits(),
                                    static_cast<int>(image.bytesPerLine())};
    });
    setPixmap(QPixmap::fromImage(image));
}

} // namespace qt

// --- the face's Picture ----------------------------------------------------------

Picture::Picture(const ControlRow& row, std::unique_ptr<backend::ControlImpl> impl)
    : Control(row, std::move(impl)) {}

int Picture::PictureWidth() const {
    return static_cast<const QLabel*>(Impl().widget)->pixmap().width();
}

int Picture::PictureHeight() const {
    return static_cast<const QLabel*>(Impl().widget)->pixmap().height();
}

} // namespace platform
