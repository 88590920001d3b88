// SPDX-License-Identifier: MIT
// Draws Skarvel's 32 x 32, 16-colour icon (a ball screw with its nut and a
// torque arrow) and writes it as a Windows .ico and as a PNG.
//
//   skarvel_icon OUTPUT.ico OUTPUT.png
#include <QColor>
#include <QImage>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;

// The 16-colour palette every Windows display knows.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
enum Colour : int {
    kBlack = 0,
    kMaroon = 1,
    kNavy = 4,
    kSilver = 7,
    kGrey = 8,
    kRed = 9,
    kBlue = 12,
    kWhite = 15,
    kClear = -1
};

using Pixels = std::array<std::array<int, kSize>, kSize>; // [y][x], palette index or kClear

Pixels Draw() {
    Pixels p{};
    for (auto& row : p) {
        row.fill(kClear);
    }
    // The screw shaft, with its thread as slanted grooves.
    for (int x = 0; x < kSize; ++x) {
        p[17][x] = kBlack;
        p[25][x] = kBlack;
        for (int y = 18; y <= 24; ++y) {
            p[y][x] = (x + y) % 4 == 0 ? kGrey : kSilver;
        }
        p[18][x] = kWhite;
        p[24][x] = kGrey;
    }
    for (int y = 17; y <= 25; ++y) {
        p[y][0] = kBlack;
        p[y][kSize - 1] = kBlack;
    }
    // The nut over the middle of the shaft.
    for (int y = 12; y <= 30; ++y) {
        for (int x = 10; x <= 21; ++x) {
            const bool edge = y == 12 || y == 30 || x == 10 || x == 21;
            p[y][x] = edge ? kNavy : kBlue;
        }
        if (y > 12 && y < 30) {
            p[y][12] = kWhite;
            p[y][19] = kNavy;
        }
    }
    // The torque arrow: an arc over the nut, turning clockwise, its head
    // pointing down at the right end.
    const double cx = 15.5;
    const double cy = 16.0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double r = std::hypot(x - cx, y - cy);
            const double angle = std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
            if (r >= 11.0 && r <= 13.6 && angle > 48.0 && angle < 165.0) {
                p[y][x] = r > 12.9 ? kMaroon : kRed;
            }
        }
    }
    for (int row = 0; row < 5; ++row) {
        for (int x = 20 + row; x <= 29 - row; ++x) {
            p[6 + row][x] = kRed;
        }
        p[6 + row][20 + row] = kMaroon;
    }
    return p;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// An .ico with one 32 x 32 4-bit image: header, directory entry, DIB header
// (height doubled for the mask), palette, colour rows and the 1-bit
// transparency mask, both bottom-up.
std::vector<std::uint8_t> EncodeIco(const Pixels& p) {
    constexpr std::uint32_t xorBytes = kSize * kSize / 2;
    constexpr std::uint32_t andBytes = kSize * 4; // 32 bits per row, already aligned
    constexpr std::uint32_t dibBytes = 40 + 16 * 4 + xorBytes + andBytes;
    std::vector<std::uint8_t> out;
    Put16(out, 0); // reserved
    Put16(out, 1); // icon
    Put16(out, 1); // one image
    out.push_back(kSize);
    out.push_back(kSize);
    out.push_back(16); // colours
    out.push_back(0);
    Put16(out, 1); // planes
    Put16(out, 4); // bits per pixel
    Put32(out, dibBytes);
    Put32(out, 6 + 16);

    Put32(out, 40);
    Put32(out, kSize);
    Put32(out, 2 * kSize);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0); // no compression
    Put32(out, xorBytes + andBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    for (const std::uint32_t rgb : kPalette) {
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; x += 2) {
            const int hi = p[y][x] == kClear ? 0 : p[y][x];
            const int lo = p[y][x + 1] == kClear ? 0 : p[y][x + 1];
            out.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
        }
    }
    for (int y = kSize - 1; y >= 0; --y) {
        for (int byte = 0; byte < 4; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (p[y][byte * 8 + bit] == kClear) {
                    bits |= static_cast<std::uint8_t>(0x80 >> bit);
                }
            }
            out.push_back(bits);
        }
    }
    return out;
}

QImage ToImage(const Pixels& p) {
    QImage image(kSize, kSize, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const std::uint32_t rgb : kPalette) {
        table.push_back(qRgb(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                             static_cast<int>(rgb & 0xFF)));
    }
    table.push_back(qRgba(0, 0, 0, 0)); // index 16: transparent
    image.setColorTable(table);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            image.setPixel(x, y, p[y][x] == kClear ? 16U : static_cast<unsigned>(p[y][x]));
        }
    }
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico OUTPUT.png\n",
                     argc > 0 ? argv[0] : "skarvel_icon");
        return 2;
    }
    try {
        const Pixels pixels = Draw();
        const std::vector<std::uint8_t> ico = EncodeIco(pixels);
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(ico.data()),
                   static_cast<std::streamsize>(ico.size()));
        file.close();
        if (!file) {
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
        }
        // Qt writes PNG itself, without an image plugin.
        if (!ToImage(pixels).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel_icon: %s\n", e.what());
        return 1;
    }
}
