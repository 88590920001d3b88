// SPDX-License-Identifier: MIT
// Resampling of the application icon to the sizes of the desktop icon theme.
#pragma once

#include <QImage>

namespace icons {

// Scales a square icon to size x size pixels by exact area averaging: every
// output pixel is the mean of the source area it covers, weighted by the
// covered fraction of each source pixel. Colours are averaged premultiplied by
// their alpha, so transparent pixels do not darken the edges. An integer
// enlargement therefore repeats each source pixel exactly (the pixel-art icon
// stays sharp), and halving averages 2 x 2 blocks.
//
// Throws std::invalid_argument for a null or non-square source or a size
// outside 1..1024. The result is in QImage::Format_ARGB32_Premultiplied.
QImage ScaleIcon(const QImage& source, int size);

} // namespace icons
