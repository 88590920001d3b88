// SPDX-License-Identifier: MIT
#include "platform/qt/jpeg.h"

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace platform::qt {

namespace {

struct DecompressorDeleter {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, DecompressorDeleter>;

// QImage::Format_RGB32 holds 0xffRRGGBB words: B, G, R, X in memory on a
// little-endian machine. Decoding straight into the format the screen uses
// spares a conversion of the whole picture when it becomes a pixmap.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr TJPF kPixelFormat = TJPF_BGRX;
#else
constexpr TJPF kPixelFormat = TJPF_XRGB;
#endif

[[noreturn]] void Fail(void* handle, const char* what) {
    throw std::runtime_error(std::string("cannot decode the JPEG picture: ") + what + ": " +
                             tjGetErrorStr2(handle));
}

} // namespace

QImage DecodeJpeg(QByteArrayView data) {
    if (data.isEmpty()) {
        throw std::runtime_error("cannot decode the JPEG picture: no data");
    }
    const Decompressor handle{tjInitDecompress()};
    if (!handle) {
        Fail(nullptr, "no decoder");
    }
    // The TurboJPEG API takes a non-const pointer but does not write through it.
    auto* source = reinterpret_cast<unsigned char*>(const_cast<char*>(data.data()));
    const auto size = static_cast<unsigned long>(data.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle.get(), source, size, &width, &height, &subsampling,
                            &colourspace) != 0) {
        Fail(handle.get(), "header");
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        throw std::runtime_error("cannot decode the JPEG picture: " + std::to_string(width) +
                                 " x " + std::to_string(height) + " is too large");
    }
    if (tjDecompress2(handle.get(), source, size, image.bits(), width,
                      static_cast<int>(image.bytesPerLine()), height, kPixelFormat,
                      TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
        Fail(handle.get(), "data");
    }
    return image;
}

} // namespace platform::qt
