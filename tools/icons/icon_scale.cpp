// SPDX-License-Identifier: MIT
#include "icon_scale.h"

#include <QRgb>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace icons {

namespace {

constexpr int kMaxSize = 1024;

// One non-zero weight of an output row or column on a source row or column.
struct Tap {
    int source;
    std::int64_t weight;
};

// Output pixel o of n covers [o * s, (o + 1) * s) and source pixel i of s
// covers [i * n, (i + 1) * n), both in units of 1 / (s * n) of the icon's
// width; the weight is their overlap. The weights of one output pixel add up
// to s.
std::vector<std::vector<Tap>> Taps(int s, int n) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(n));
    for (int o = 0; o < n; ++o) {
        const std::int64_t begin = std::int64_t{o} * s;
        const std::int64_t end = begin + s;
        for (int i = static_cast<int>(begin / n); i < s && std::int64_t{i} * n < end; ++i) {
            const std::int64_t lo = std::max(begin, std::int64_t{i} * n);
            const std::int64_t hi = std::min(end, std::int64_t{i + 1} * n);
            if (hi > lo) {
                taps[static_cast<std::size_t>(o)].push_back({i, hi - lo});
            }
        }
    }
    return taps;
}

} // namespace

QImage ScaleIcon(const QImage& source, int size) {
    if (source.isNull()) {
        throw std::invalid_argument("the source icon is empty or could not be read");
    }
    if (source.width() != source.height()) {
        throw std::invalid_argument("the source icon is not square (" +
                                    std::to_string(source.width()) + " x " +
                                    std::to_string(source.height()) + ")");
    }
    if (size < 1 || size > kMaxSize) {
        throw std::invalid_argument("icon size " + std::to_string(size) + " is outside 1.." +
                                    std::to_string(kMaxSize));
    }
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int s = src.width();
    const auto taps = Taps(s, size);
    // Every output pixel's weights add up to s * s.
    const std::int64_t total = std::int64_t{s} * s;

    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int oy = 0; oy < size; ++oy) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < size; ++ox) {
            std::int64_t a = 0;
            std::int64_t r = 0;
            std::int64_t g = 0;
            std::int64_t b = 0;
            for (const Tap& ty : taps[static_cast<std::size_t>(oy)]) {
                const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(ty.source));
                for (const Tap& tx : taps[static_cast<std::size_t>(ox)]) {
                    const QRgb p = row[tx.source];
                    const std::int64_t w = ty.weight * tx.weight;
                    a += w * qAlpha(p);
                    r += w * qRed(p);
                    g += w * qGreen(p);
                    b += w * qBlue(p);
                }
            }
            // Rounded to nearest; a premultiplied channel never exceeds alpha
            // because each one is the same weighted mean of values that don't.
            const auto mean = [total](std::int64_t sum) {
                return static_cast<int>((sum + total / 2) / total);
            };
            line[ox] = qRgba(mean(r), mean(g), mean(b), mean(a));
        }
    }
    return out;
}

} // namespace icons
