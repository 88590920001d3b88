/*
 * Configures a label to draw unpadded and unscaled, then fills it with a pixmap decoded from the
 * bytes read at a path.
 */
#include "platform/picture.h"

#include "platform/jpeg.h"

#include <QFile>
#include <QPixmap>

#include <stdexcept>

namespace platform {

Picture::Picture(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
    setMargin(0);
    setIndent(0);
}

void Picture::setJpegResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot open the picture " + path.toStdString());
    }
    const QByteArray data = file.readAll();
    setPixmap(QPixmap::fromImage(DecodeJpeg(data)));
    // Recorded last, so a path that cannot be opened leaves both the previous picture and its path
    // in place.
    resource_ = path;
}

} // namespace platform
