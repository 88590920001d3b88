// SPDX-License-Identifier: MIT
// The icon theme sizes are scaled from one small pixel-art picture; these
// tests pin down the resampling against a slow, independent reference.
#include "tools/icons/icon_scale.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace {

// A 32 x 32 picture with every kind of pixel the icon has: opaque colours,
// full transparency and (for robustness) partial transparency, in a pattern
// without any regularity the scaler could accidentally fit.
QImage Sample(int size = 32) {
    QImage image(size, size, QImage::Format_ARGB32);
    std::uint32_t state = 2463534242u;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int alphaChoice = static_cast<int>(state % 4);
            const int alpha = alphaChoice == 0 ? 0 : alphaChoice == 1 ? 128 : 255;
            image.setPixel(x, y,
                           qRgba(static_cast<int>(state >> 8 & 0xFF),
                                 static_cast<int>(state >> 16 & 0xFF),
                                 static_cast<int>(state >> 24 & 0xFF), alpha));
        }
    }
    return image;
}

// Reference: supersample both pictures onto the common grid of lcm(s, n)
// cells per side and average the premultiplied cells of each output pixel.
QRgb ReferencePixel(const QImage& premultiplied, int n, int ox, int oy) {
    const int s = premultiplied.width();
    const int grid = std::lcm(s, n);
    const int perOutput = grid / n;
    const int perSource = grid / s;
    std::int64_t sum[4] = {0, 0, 0, 0};
    for (int cy = oy * perOutput; cy < (oy + 1) * perOutput; ++cy) {
        for (int cx = ox * perOutput; cx < (ox + 1) * perOutput; ++cx) {
            const QRgb p = premultiplied.pixel(cx / perSource, cy / perSource);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
            sum[3] += qAlpha(p);
        }
    }
    const std::int64_t cells = std::int64_t{perOutput} * perOutput;
    const auto mean = [cells](std::int64_t v) { return static_cast<int>((v + cells / 2) / cells); };
    return qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
}

class IconScaleSizes : public ::testing::TestWithParam<int> {};

TEST_P(IconScaleSizes, MatchesTheAreaAverageReference) {
    const int n = GetParam();
    const QImage source = Sample();
    const QImage premultiplied = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage scaled = icons::ScaleIcon(source, n);
    ASSERT_EQ(scaled.width(), n);
    ASSERT_EQ(scaled.height(), n);
    ASSERT_EQ(scaled.format(), QImage::Format_ARGB32_Premultiplied);
    int mismatches = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const QRgb want = ReferencePixel(premultiplied, n, x, y);
            const QRgb got = scaled.pixel(x, y);
            if (got != want && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of " << n << ": got " << std::hex
                              << got << ", want " << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The theme sizes, with downscaling (16, 22, 24), the identity (32),
// non-integer enlargement (48) and integer enlargement (64..256), plus sizes
// whose grid with 32 is awkward (1, 31, 33).
INSTANTIATE_TEST_SUITE_P(ThemeSizes, IconScaleSizes,
                         ::testing::Values(1, 16, 22, 24, 31, 32, 33, 48, 64, 128, 256));

TEST(IconScale, IntegerEnlargementRepeatsEachPixelExactly) {
    const QImage source = Sample().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const int factor : {1, 2, 4, 8}) {
        const QImage scaled = icons::ScaleIcon(source, 32 * factor);
        for (int y = 0; y < scaled.height(); ++y) {
            for (int x = 0; x < scaled.width(); ++x) {
                ASSERT_EQ(scaled.pixel(x, y), source.pixel(x / factor, y / factor))
                    << "factor " << factor << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(IconScale, TransparentNeighboursDoNotDarkenAnEdge) {
    // Opaque white beside fully transparent black: the halved pixel is
    // half-covered white, not grey.
    QImage source(2, 2, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 255, 255, 255));
    source.setPixel(1, 0, qRgba(0, 0, 0, 0));
    source.setPixel(0, 1, qRgba(255, 255, 255, 255));
    source.setPixel(1, 1, qRgba(0, 0, 0, 0));
    const QImage scaled = icons::ScaleIcon(source, 1).convertToFormat(QImage::Format_ARGB32);
    const QColor colour = QColor::fromRgba(scaled.pixel(0, 0));
    EXPECT_EQ(colour.alpha(), 128);
    EXPECT_EQ(colour.red(), 255);
    EXPECT_EQ(colour.green(), 255);
    EXPECT_EQ(colour.blue(), 255);
}

struct BadInput {
    const char* what;
    QImage source;
    int size;
};

class IconScaleRejects : public ::testing::TestWithParam<BadInput> {};

TEST_P(IconScaleRejects, WithAClearReason) {
    const BadInput& input = GetParam();
    EXPECT_THROW(icons::ScaleIcon(input.source, input.size), std::invalid_argument) << input.what;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, IconScaleRejects,
    ::testing::Values(BadInput{"null picture", QImage(), 32},
                      BadInput{"not square", QImage(32, 16, QImage::Format_ARGB32), 32},
                      BadInput{"size zero", Sample(), 0}, BadInput{"negative size", Sample(), -16},
                      BadInput{"size too large", Sample(), 1025}));

} // namespace
