// SPDX-License-Identifier: MIT
// JPEG decoding with libjpeg-turbo. The window's picture does not go through
// Qt's image plugins, which a deployment can lose without anyone noticing.
#pragma once

#include <QByteArrayView>
#include <QImage>

namespace platform::qt {

// Decodes a JPEG stream to an opaque RGB32 image. Throws std::runtime_error with the
// decoder's reason when the data is not a JPEG it can read.
QImage DecodeJpeg(QByteArrayView data);

} // namespace platform::qt
