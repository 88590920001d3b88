// SPDX-License-Identifier: MIT
// JPEG decoding with libjpeg-turbo, shared by the backends. Each backend hands
// over the pixel buffer its toolkit draws from (a QImage, a DIB section), so
// the picture is decoded once, straight into place, and no image plugin of a
// toolkit is involved that a deployment could lose.
#pragma once

#include <functional>
#include <span>

namespace platform::backend {

// Where the decoded rows go, top row first: four bytes a pixel in the order
// blue, green, red, unused (the unused byte is 0xFF), `stride` bytes a row.
struct PixelBuffer {
    unsigned char* pixels = nullptr;
    int stride = 0;
};

// The largest picture side accepted, in pixels.
inline constexpr int kLargestJpegSide = 16384;

// Reads the picture's size, asks `allocate(width, height)` for the buffer and
// decodes into it. Throws std::runtime_error with the decoder's reason when the
// data is not a JPEG it can read or is larger than kLargestJpegSide a side;
// whatever `allocate` throws passes through.
void DecodeJpeg(std::span<const unsigned char> data,
                const std::function<PixelBuffer(int width, int height)>& allocate);

} // namespace platform::backend
