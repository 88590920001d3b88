// SPDX-License-Identifier: MIT
#include "platform/jpeg.h"

#include <turbojpeg.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform::backend {

namespace {

// Frees the handle on every way out of DecodeJpeg, including an exception thrown by `allocate`.
struct DecompressorDeleter {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, DecompressorDeleter>;

// The decoder's text is copied into the exception before unwinding destroys the handle that owns
// it. A null handle is allowed and yields the library's general last error.
[[noreturn]] void Fail(void* handle, const char* what) {
    throw std::runtime_error(std::string("cannot decode the JPEG picture: ") + what + ": " +
                             tjGetErrorStr2(handle));
}

} // namespace

void DecodeJpeg(std::span<const unsigned char> data,
                const std::function<PixelBuffer(int width, int height)>& allocate) {
    if (data.empty()) {
        throw std::runtime_error("cannot decode the JPEG picture: no data");
    }
    // The library takes the length as unsigned long, which has 32 bits on Windows; without this
    // check the cast below could cut the size short.
    if (data.size() > std::numeric_limits<unsigned long>::max()) {
        throw std::runtime_error("cannot decode the JPEG picture: too large");
    }
    const Decompressor handle{tjInitDecompress()};
    if (!handle) {
        Fail(nullptr, "no decoder");
    }
    // The TurboJPEG API takes a non-const pointer but does not write through it.
    auto* source = const_cast<unsigned char*>(data.data());
    const auto size = static_cast<unsigned long>(data.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle.get(), source, size, &width, &height, &subsampling,
                            &colourspace) != 0) {
        Fail(handle.get(), "header");
    }
    // Checked before `allocate` runs, so a header cannot demand a huge buffer; it also keeps width
    // * 4 at 65536 or less, well within int.
    if (width <= 0 || height <= 0 || width > kLargestJpegSide || height > kLargestJpegSide) {
        throw std::runtime_error("cannot decode the JPEG picture: " + std::to_string(width) +
                                 " x " + std::to_string(height) + " is not a size it can show");
    }
    const PixelBuffer target = allocate(width, height);
    // A 100-pixel-wide picture needs a stride of at least 400; a longer one only leaves padding
    // after each row.
    if (target.pixels == nullptr || target.stride < width * 4) {
        throw std::runtime_error("cannot decode the JPEG picture: no room for " +
                                 std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels");
    }
    // The flags trade some accuracy for speed. On failure the buffer may already hold some decoded
    // rows.
    if (tjDecompress2(handle.get(), source, size, target.pixels, width, target.stride, height,
                      TJPF_BGRX, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
        Fail(handle.get(), "data");
    }
}

} // namespace platform::backend
