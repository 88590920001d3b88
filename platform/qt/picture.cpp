// SPDX-License-Identifier: MIT
#include "platform/qt/jpeg.h"
#include "platform/qt/widgets.h"

#include <QByteArrayView>
#include <QPixmap>

namespace platform {

namespace qt {

PictureWidget::PictureWidget(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
    setMargin(0);
    setIndent(0);
}

void PictureWidget::SetJpeg(std::span<const unsigned char> jpeg) {
    const QByteArrayView data(reinterpret_cast<const char*>(jpeg.data()),
                              static_cast<qsizetype>(jpeg.size()));
    setPixmap(QPixmap::fromImage(DecodeJpeg(data)));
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
