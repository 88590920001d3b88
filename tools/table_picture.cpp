// SPDX-License-Identifier: MIT
// Draws the picture of the torque-variation tolerance table that the window
// shows beside its inputs, from the same table data the calculations use, and
// writes it as a 626 x 299 baseline JFIF JPEG.
//
//   skarvel_table_picture OUTPUT.jpg
//
// The picture is committed (resources/tolerance_table.jpg); run this through the
// build target skarvel_resources when the table changes. The JPEG carries the
// table's fingerprint as a comment so that a test can tell a stale picture.
#include "calc/calc.h"
#include "tools/table_fingerprint.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 626;
constexpr int kHeight = 299;

// Column edges: two torque-bound columns, then 5 + 5 + 3 rate columns.
constexpr int kBoundWidth = 53;
constexpr int kRateWidth = 40;
constexpr int kRateColumns = 13;
static_assert(2 * kBoundWidth + kRateColumns * kRateWidth == kWidth);

// Row edges: four header rows, then one row per torque band.
constexpr std::array<int, 11> kRowEdges = {0, 29, 55, 81, 107, 139, 171, 203, 235, 267, 298};
static_assert(kRowEdges.size() == 4 + skarvel::kRowCount + 1);
static_assert(kRowEdges.back() == kHeight - 1);

const QColor kGrid(64, 64, 64);
const QColor kHeaderFill(205, 220, 238);
const QColor kGroupFill(222, 232, 245);
const QColor kClassFill(236, 242, 250);
const QColor kBoundFill(243, 243, 243);
const QColor kCellFill(255, 255, 255);
const QColor kStripeFill(248, 250, 253);
const QColor kText(0, 0, 0);
const QColor kDash(130, 130, 130);

int ColumnEdge(int column) { // 0..15
    if (column <= 2) {
        return column * kBoundWidth;
    }
    return std::min(2 * kBoundWidth + (column - 2) * kRateWidth, kWidth - 1);
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

class TablePainter {
public:
    explicit TablePainter(QImage& image) : painter_(&image) {
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(12);
        font.setStyleStrategy(QFont::PreferAntialias);
        painter_.setFont(font);
        painter_.fillRect(image.rect(), kCellFill);
    }

    // A cell spanning columns [c0, c1) and rows [r0, r1) of the grid.
    void Cell(int c0, int c1, int r0, int r1, const QColor& fill, const QString& text,
              const QColor& ink = kText, bool bold = false) {
        // Neighbouring cells share their border lines.
        const QRect box(ColumnEdge(c0), kRowEdges[r0], ColumnEdge(c1) - ColumnEdge(c0),
                        kRowEdges[r1] - kRowEdges[r0]);
        painter_.fillRect(box, fill);
        painter_.setPen(kGrid);
        painter_.drawRect(box);
        QFont font = painter_.font();
        font.setBold(bold);
        painter_.setFont(font);
        painter_.setPen(ink);
        painter_.drawText(box.adjusted(1, 1, 0, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
    }

private:
    QPainter painter_;
};

QImage DrawTable() {
    using skarvel::ToleranceColumn;
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    {
        TablePainter table(image);
        // Headers: the torque column, then the effective thread length with its
        // column groups, the L/D split and the precision classes.
        table.Cell(0, 2, 0, 3, kHeaderFill, QStringLiteral("标准扭矩\n(N·mm)"), kText, true);
        table.Cell(0, 1, 3, 4, kClassFill, QStringLiteral("超过"));
        table.Cell(1, 2, 3, 4, kClassFill, QStringLiteral("以下"));
        table.Cell(2, 15, 0, 1, kHeaderFill, QStringLiteral("有效螺纹长度 (mm)"), kText, true);
        table.Cell(2, 12, 1, 2, kGroupFill, QStringLiteral("4000 以下"));
        table.Cell(12, 15, 1, 3, kGroupFill, QStringLiteral("超过 4000\n10000 以下"));
        table.Cell(2, 7, 2, 3, kGroupFill, QStringLiteral("长径比 L/D ≤ 40"));
        table.Cell(7, 12, 2, 3, kGroupFill, QStringLiteral("40 < 长径比 L/D ≤ 60"));

        struct Group {
            ToleranceColumn column;
            int firstColumn;
            int firstGrade;
        };
        const std::array<Group, 3> groups = {{{ToleranceColumn::UpTo4000Ratio40, 2, 0},
                                              {ToleranceColumn::UpTo4000Ratio60, 7, 0},
                                              {ToleranceColumn::Over4000To10000, 12, 2}}};
        for (const Group& group : groups) {
            for (int grade = group.firstGrade; grade < skarvel::kGradeCount; ++grade) {
                const int column = group.firstColumn + grade - group.firstGrade;
                table.Cell(column, column + 1, 3, 4, kClassFill,
                           QStringLiteral("C%1").arg(skarvel::kGrades[grade]), kText, true);
            }
        }

        for (int row = 0; row < skarvel::kRowCount; ++row) {
            const int gridRow = 4 + row;
            const skarvel::ToleranceRow& bounds = skarvel::TableRow(row);
            table.Cell(0, 1, gridRow, gridRow + 1, kBoundFill,
                       FromStd(skarvel::FormatNumber(bounds.lower)));
            table.Cell(1, 2, gridRow, gridRow + 1, kBoundFill,
                       FromStd(skarvel::FormatNumber(bounds.upper)));
            const QColor& fill = row % 2 == 0 ? kCellFill : kStripeFill;
            for (const Group& group : groups) {
                for (int grade = group.firstGrade; grade < skarvel::kGradeCount; ++grade) {
                    const int column = group.firstColumn + grade - group.firstGrade;
                    const int rate = skarvel::TableRatePercent(group.column, row, grade);
                    if (rate == 0) {
                        table.Cell(column, column + 1, gridRow, gridRow + 1, fill,
                                   QStringLiteral("—"), kDash);
                    } else {
                        table.Cell(column, column + 1, gridRow, gridRow + 1, fill,
                                   QStringLiteral("±%1%").arg(rate));
                    }
                }
            }
        }
    }
    return image;
}

// Baseline JFIF. The quality keeps the small text crisp; the 4:2:0 chroma
// subsampling (the table has few and flat colours) halves the decoding work
// at the window's start.
std::vector<unsigned char> EncodeJpeg(const QImage& image) {
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) {
        throw std::runtime_error("cannot start the JPEG encoder");
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, image.constBits(), image.width(),
                                   static_cast<int>(image.bytesPerLine()), image.height(), TJPF_RGB,
                                   &buffer, &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT);
    std::string error = status != 0 ? tjGetErrorStr2(handle) : "";
    std::vector<unsigned char> jpeg;
    if (status == 0) {
        jpeg.assign(buffer, buffer + size);
    }
    tjFree(buffer);
    tjDestroy(handle);
    if (status != 0) {
        throw std::runtime_error("cannot encode the picture: " + error);
    }
    return jpeg;
}

// Puts a comment segment right after the JFIF APP0 segment, which must stay first.
void InsertComment(std::vector<unsigned char>& jpeg, const std::string& comment) {
    if (jpeg.size() < 6 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[2] != 0xFF ||
        jpeg[3] != 0xE0) {
        throw std::runtime_error("the encoder did not write a JFIF stream");
    }
    const std::size_t app0Length = (std::size_t{jpeg[4]} << 8) | jpeg[5];
    const std::size_t at = 4 + app0Length;
    const std::size_t length = comment.size() + 2;
    if (length > 0xFFFF) {
        throw std::runtime_error("the table fingerprint is too long for a JPEG comment");
    }
    std::vector<unsigned char> segment = {0xFF, 0xFE, static_cast<unsigned char>(length >> 8),
                                          static_cast<unsigned char>(length & 0xFF)};
    segment.insert(segment.end(), comment.begin(), comment.end());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n",
                     argc > 0 ? argv[0] : "skarvel_table_picture");
        return 2;
    }
    const std::string output = argv[1];
    try {
        // Drawing text needs a GUI application, not a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        const QGuiApplication app(argc, argv);
        std::vector<unsigned char> jpeg = EncodeJpeg(DrawTable());
        InsertComment(jpeg, skarvel_tools::TableFingerprint());
        std::ofstream file(output, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
        file.close();
        if (!file) {
            throw std::runtime_error("cannot write " + output);
        }
        std::printf("%s: %d x %d, %zu bytes\n", output.c_str(), kWidth, kHeight, jpeg.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel_table_picture: %s\n", e.what());
        return 1;
    }
}
