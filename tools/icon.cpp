// SPDX-License-Identifier: MIT
// Draws Skarvel's icon (a ball screw with its nut and a torque arrow) from one
// drawing at every size Windows shows a program's icon at, from 16 pixels
// (100 % small icons) to 256 (Explorer's largest view), and writes them as one
// Windows .ico, 32-bit colour with alpha, the 256-pixel image PNG-compressed
// as Windows does; and the 256-pixel image alone as the PNG the window and the
// Linux icon theme are made from.
//
//   skarvel_icon OUTPUT.ico OUTPUT.png
//
// The committed resources/skarvel.ico and resources/skarvel.png are made with
// it: cmake --build build --target skarvel_resources
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The sizes of the .ico, smallest first: 100 %, 125 %, 150 % and 200 % of the
// small (16) and the large (32) icon, and Explorer's 256.
constexpr std::array<int, 8> kSizes = {16, 20, 24, 32, 40, 48, 64, 256};
constexpr int kPngSize = 256; // the largest is stored as PNG
// The drawing is laid out on a grid of 32 x 32 units.
constexpr double kGrid = 32.0;

const QColor kOutline(0x00, 0x00, 0x00);
const QColor kSteel(0xC0, 0xC0, 0xC0);
const QColor kGroove(0x80, 0x80, 0x80);
const QColor kShine(0xFF, 0xFF, 0xFF);
const QColor kNut(0x00, 0x00, 0xFF);
const QColor kNutEdge(0x00, 0x00, 0x80);
const QColor kArrow(0xFF, 0x00, 0x00);
const QColor kArrowEdge(0x80, 0x00, 0x00);

// The icon at size x size pixels, straight (not premultiplied) alpha.
QImage Draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    p.setPen(Qt::NoPen);

    // The screw shaft across the whole width, its thread as slanted grooves,
    // lit from above.
    const QRectF shaft(0, 17, 32, 9);
    p.setBrush(kOutline);
    p.drawRect(shaft);
    const QRectF steel = shaft.adjusted(0.9, 0.9, -0.9, -0.9);
    p.setBrush(kSteel);
    p.drawRect(steel);
    p.save();
    p.setClipRect(steel);
    p.setPen(QPen(kGroove, 0.9));
    for (int k = 0; k < 16; ++k) {
        const double x = 4.0 * k - 6;
        p.drawLine(QPointF(x + 8, steel.top()), QPointF(x, steel.bottom()));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kShine);
    p.drawRect(QRectF(steel.left(), steel.top(), steel.width(), 1));
    p.setBrush(kGroove);
    p.drawRect(QRectF(steel.left(), steel.bottom() - 1, steel.width(), 1));
    p.restore();

    // The nut over the middle of the shaft, with a highlight on its left.
    const QRectF nut(10, 12, 12, 19);
    p.setBrush(kNutEdge);
    p.drawRect(nut);
    p.setBrush(kNut);
    p.drawRect(nut.adjusted(1, 1, -1, -1));
    p.setBrush(kShine);
    p.drawRect(QRectF(12, 13, 1, 17));
    p.setBrush(kNutEdge);
    p.drawRect(QRectF(19, 13, 1, 17));

    // The torque arrow: an arc over the nut, turning clockwise, its head
    // pointing down at the right end.
    const QPointF centre(16, 16.5);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(centre.x() - 12.3, centre.y() - 12.3, 24.6, 24.6), 165);
    arc.arcTo(QRectF(centre.x() - 12.3, centre.y() - 12.3, 24.6, 24.6), 165, -117);
    p.strokePath(arc, QPen(kArrowEdge, 2.8, Qt::SolidLine, Qt::FlatCap));
    p.strokePath(arc, QPen(kArrow, 1.6, Qt::SolidLine, Qt::FlatCap));
    const QPolygonF head({QPointF(19.6, 5.6), QPointF(30.4, 5.6), QPointF(25, 11.4)});
    p.setBrush(kArrow);
    p.setPen(QPen(kArrowEdge, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolygon(head);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes PNG itself, without an image plugin.
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("cannot encode the icon as PNG");
    }
    return bytes;
}

// One image of the .ico as a DIB: the header (height doubled for the mask),
// the BGRA rows and the 1-bit transparency mask, both bottom-up. Windows
// draws 32-bit images by their alpha; the mask serves those that do not.
std::vector<std::uint8_t> Dib(const QImage& image) {
    const int size = image.width();
    const int maskStride = ((size + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(2 * size));
    Put16(out, 1);  // planes
    Put16(out, 32); // bits per pixel
    Put32(out, 0);  // no compression
    Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i) {
        Put32(out, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.push_back(static_cast<std::uint8_t>(qBlue(pixel)));
            out.push_back(static_cast<std::uint8_t>(qGreen(pixel)));
            out.push_back(static_cast<std::uint8_t>(qRed(pixel)));
            out.push_back(static_cast<std::uint8_t>(qAlpha(pixel)));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < size; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The .ico: header, one directory entry per image, then the images.
std::vector<std::uint8_t> EncodeIco() {
    std::vector<std::vector<std::uint8_t>> images;
    for (const int size : kSizes) {
        const QImage image = Draw(size);
        if (size == kPngSize) {
            const QByteArray png = Png(image);
            images.emplace_back(png.begin(), png.end());
        } else {
            images.push_back(Dib(image));
        }
    }
    std::vector<std::uint8_t> out;
    Put16(out, 0); // reserved
    Put16(out, 1); // icon
    Put16(out, static_cast<unsigned>(kSizes.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(kSizes.size());
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        const auto side = static_cast<std::uint8_t>(kSizes[i] == 256 ? 0 : kSizes[i]);
        out.push_back(side); // width, 0 for 256
        out.push_back(side); // height
        out.push_back(0);    // no palette
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, static_cast<std::uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico OUTPUT.png\n",
                     argc > 0 ? argv[0] : "skarvel_icon");
        return 2;
    }
    try {
        const std::vector<std::uint8_t> ico = EncodeIco();
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(ico.data()),
                   static_cast<std::streamsize>(ico.size()));
        file.close();
        if (!file) {
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
        }
        if (!Draw(kPngSize).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel_icon: %s\n", e.what());
        return 1;
    }
}
