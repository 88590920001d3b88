// SPDX-License-Identifier: MIT
// The committed resources: the table pictures that the window embeds, one a
// language, and the icon.
#include "Unit1.h"

#include "error_box_guard.h"
#include "platform/jpeg.h"
#include "platform/platform.h"
#include "tools/table_fingerprint.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <cstdint>
#include <memory>
#include <vector>

// The files the build embeds into the window.
extern "C" const unsigned char skarvel_tolerance_table_jpg[];
// The array is declared without a bound, so sizeof cannot give its length here.
extern "C" const unsigned long skarvel_tolerance_table_jpg_size;
extern "C" const unsigned char skarvel_tolerance_table_en_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_en_jpg_size;
extern "C" const unsigned char skarvel_icon_png[];
extern "C" const unsigned long skarvel_icon_png_size;

namespace {

// The length is passed along because the data is binary: a zero byte inside it must not end the
// copy.
QByteArray Embedded(const unsigned char* data, unsigned long size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A file that cannot be opened ends the whole test run through qFatal, so callers need not tell a
// missing file from an empty one.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return file.readAll();
}

const QString kResources = QStringLiteral(SKARVEL_SOURCE_DIR "/resources/");

// The marker is the byte after 0xFF; the payload leaves out the two length bytes.
struct Segment {
    std::uint8_t marker;
    QByteArray payload;
};

// The marker segments of a JPEG up to the start of the scan.
QList<Segment> Segments(const QByteArray& jpeg) {
    QList<Segment> segments;
    // Skips the start-of-image marker, FF D8, which has no length field. The caller checks that it
    // is there.
    qsizetype at = 2;
    // The loop goes on only while a whole four-byte header can be read and begins with 0xFF.
    while (at + 4 <= jpeg.size() && static_cast<std::uint8_t>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<std::uint8_t>(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. Bytes 00 10
        // give 16: a payload of 14 bytes, and the next segment 18 bytes further on. Without the
        // casts, bytes from 0x80 up would turn negative where char is signed.
        const int length = (static_cast<std::uint8_t>(jpeg[at + 2]) << 8) |
                           static_cast<std::uint8_t>(jpeg[at + 3]);
        segments.push_back({marker, jpeg.mid(at + 4, length - 2)});
        // Compressed data without a length follows the scan header, so the walk cannot go past it.
        if (marker == 0xDA) {
            break;
        }
        at += 2 + length;
    }
    return segments;
}

// Reads a little-endian number of up to four bytes, starting from its last, highest byte: 00 01
// gives 1, then 1 * 256 + 0 = 256. It checks no bounds, so the caller must know that the bytes
// exist.
std::uint32_t Little(const QByteArray& data, qsizetype at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
    }
    return value;
}

// The table picture of each language, as test data.
void TablePictures() {
    QTest::addColumn<QString>("file");
    QTest::newRow("zh") << QStringLiteral("tolerance_table.jpg");
    QTest::newRow("en") << QStringLiteral("tolerance_table_en.jpg");
}

} // namespace

// The detailed checks read the files in the source tree, and windowEmbedsThatPictureAndTheIcon
// compares the embedded bytes with those same files. Together they carry the results for the
// pictures over to what the window holds.
class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void tablePictureIsABaselineJfif626By299_data() { TablePictures(); }
    void tablePictureIsABaselineJfif626By299() {
        QFETCH(QString, file);
        const QByteArray jpeg = ReadFile(kResources + file);
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        const QList<Segment> segments = Segments(jpeg);
        QVERIFY(!segments.isEmpty());
        // JFIF wants its APP0 segment directly after the start of the image, hence the first
        // segment and not just one of them.
        QCOMPARE(segments.front().marker, std::uint8_t{0xE0});
        // The identifier includes its zero byte; without the explicit 5 the QByteArray would stop
        // before it.
        QVERIFY(segments.front().payload.startsWith(QByteArray("JFIF\0", 5)));
        bool baseline = false;
        // 0xC4, 0xC8 and 0xCC lie among the frame markers but start no frame. 0xC4 defines Huffman
        // tables, which ordinary baseline files carry too.
        for (const Segment& segment : segments) {
            // SOF1..SOF15 would be extended, progressive, lossless or arithmetic.
            QVERIFY2(segment.marker < 0xC1 || segment.marker > 0xCF || segment.marker == 0xC4 ||
                         segment.marker == 0xC8 || segment.marker == 0xCC,
                     qPrintable(QString::number(segment.marker, 16)));
            baseline = baseline || segment.marker == 0xC0;
        }
        // Refusing the other frame types is not enough: a file with no frame header at all would
        // pass the loop.
        QVERIFY(baseline);

        QSize size;
        std::vector<unsigned char> pixels;
        // The decoder reports the dimensions through the callback and gets back a buffer of four
        // bytes per pixel with its row stride. The vector lives outside the lambda, so the memory
        // outlasts the call. If the callback never runs, size stays invalid and the comparison
        // below fails.
        platform::backend::DecodeJpeg(
            {reinterpret_cast<const unsigned char*>(jpeg.constData()),
             static_cast<std::size_t>(jpeg.size())},
            [&](int width, int height) {
                size = QSize(width, height);
                pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              4);
                return platform::backend::PixelBuffer{pixels.data(), width * 4};
            });
        QCOMPARE(size, QSize(626, 299));
    }

    // The picture was drawn from the table the calculations use now.
    void tablePictureShowsTheCurrentTable_data() { TablePictures(); }
    void tablePictureShowsTheCurrentTable() {
        QFETCH(QString, file);
        const QByteArray jpeg = ReadFile(kResources + file);
        QByteArray comment;
        for (const Segment& segment : Segments(jpeg)) {
            // 0xFE is the JPEG comment segment. If there were several, the last would count; with
            // none, the comment stays empty.
            if (segment.marker == 0xFE) {
                comment = segment.payload;
            }
        }
        // When the fingerprint changes, both rows fail until each picture carries the new one in
        // its comment.
        QCOMPARE(comment.toStdString(), skarvel_tools::TableFingerprint());
    }

    void windowEmbedsThatPictureAndTheIcon() {
        // Created before the form and asked at the end, so that it spans the form's construction.
        ErrorBoxGuard guard;
        QCOMPARE(Embedded(skarvel_tolerance_table_jpg, skarvel_tolerance_table_jpg_size),
                 ReadFile(kResources + "tolerance_table.jpg"));
        QCOMPARE(Embedded(skarvel_tolerance_table_en_jpg, skarvel_tolerance_table_en_jpg_size),
                 ReadFile(kResources + "tolerance_table_en.jpg"));
        QCOMPARE(Embedded(skarvel_icon_png, skarvel_icon_png_size),
                 ReadFile(kResources + "skarvel.png"));
        const auto form = std::make_unique<TForm1>();
        // The cast is unchecked and relies on img1 being backed by a QLabel. Both language
        // pictures are 626 by 299, so the size below fits either.
        const QImage shown = static_cast<QLabel*>(form->img1->NativeHandle())->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(626, 299));
        QVERIFY(guard.Unexpected().isEmpty());
    }

    // One image for every size Windows shows the icon at, 32-bit colour with
    // alpha, the 256-pixel one PNG-compressed and the same picture as the
    // PNG the window and the Linux icon theme are made from.
    void icoHoldsEverySizeIn32BitColour() {
        const QByteArray ico = ReadFile(kResources + "skarvel.ico");
        // Little does not check bounds, so the file must be shown to hold the header, and then the
        // directory, before they are read.
        QVERIFY(ico.size() >= 6);
        QCOMPARE(Little(ico, 0, 2), 0U); // reserved
        QCOMPARE(Little(ico, 2, 2), 1U); // an icon
        const std::uint32_t count = Little(ico, 4, 2);
        QVERIFY(ico.size() >= 6 + 16 * qsizetype{count});
        QList<int> sizes;
        // Where the next image must begin, at first right after the 6-byte header and the 16-byte
        // entries: with eight entries, 6 + 16 * 8 = 134.
        qsizetype end = 6 + 16 * qsizetype{count};
        for (std::uint32_t i = 0; i < count; ++i) {
            const qsizetype entry = 6 + 16 * qsizetype{i};
            // The width has a single byte, which cannot hold 256; the format writes 0 for it.
            const int size = Little(ico, entry, 1) == 0 ? 256 : int(Little(ico, entry, 1));
            sizes.push_back(size);
            QCOMPARE(Little(ico, entry + 1, 1), Little(ico, entry, 1)); // square
            QCOMPARE(Little(ico, entry + 2, 1), 0U);                    // no palette
            QCOMPARE(Little(ico, entry + 6, 2), 32U);                   // bits per pixel
            const std::uint32_t bytes = Little(ico, entry + 8, 4);
            const std::uint32_t offset = Little(ico, entry + 12, 4);
            QCOMPARE(qsizetype{offset}, end); // the images follow each other
            end += bytes;
            // Checked before mid, which would quietly return fewer bytes if the entry pointed past
            // the end of the file.
            QVERIFY(end <= ico.size());
            const QByteArray data = ico.mid(offset, bytes);
            QImage image;
            // Only the largest image is a PNG; the others are bare bitmaps that start at their
            // info header, with no bitmap file header.
            if (size == 256) {
                QVERIFY(data.startsWith("\x89PNG"));
                QVERIFY(image.loadFromData(data, "PNG"));
                // QImage equality also looks at the format, so both sides are brought to the same
                // one first.
                QCOMPARE(image.convertToFormat(QImage::Format_ARGB32),
                         QImage(kResources + "skarvel.png").convertToFormat(QImage::Format_ARGB32));
            } else {
                QCOMPARE(Little(data, 0, 4), 40U);                     // BITMAPINFOHEADER
                QCOMPARE(Little(data, 4, 4), std::uint32_t(size));     // width
                QCOMPARE(Little(data, 8, 4), std::uint32_t(2 * size)); // with the mask
                QCOMPARE(Little(data, 14, 2), 32U);                    // bits per pixel
                // The mask has one bit per pixel, with rows padded to 32 bits: 48 pixels give (48
                // + 31) / 32 * 4 = 8 bytes. At size 16 the whole image takes 40 + 1024 + 4 * 16 =
                // 1128 bytes.
                const std::uint32_t maskStride = (size + 31) / 32 * 4;
                QCOMPARE(bytes, 40 + std::uint32_t(size * size) * 4 + maskStride * size);
                // The BGRA rows, bottom-up.
                image = QImage(reinterpret_cast<const uchar*>(data.constData()) + 40, size, size,
                               qsizetype{size} * 4, QImage::Format_ARGB32)
                            .mirrored();
            }
            // Matters for the PNG, whose dimensions come from its own data and not from the
            // directory entry.
            QCOMPARE(image.size(), QSize(size, size));
            // A drawn picture, not a rescaled one: transparent around it, some
            // pixels partly covered along its slanted and curved edges.
            int clear = 0;
            int partial = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const int alpha = qAlpha(image.pixel(x, y));
                    clear += alpha == 0 ? 1 : 0;
                    partial += alpha > 0 && alpha < 255 ? 1 : 0;
                }
            }
            // More than a quarter must be fully transparent: at size 16, at least 65 of 256
            // pixels. The message names the size that failed.
            QVERIFY2(clear > size * size / 4, qPrintable(QString::number(size)));
            QVERIFY2(partial > 0, qPrintable(QString::number(size)));
        }
        // Nothing may follow the last image. With the offset check in the loop, this accounts for
        // the whole file without gaps or overlaps.
        QCOMPARE(end, ico.size());
        // Fixes the order as well as the set, so a missing, repeated or extra size fails here.
        QCOMPARE(sizes, (QList<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    }
};

SKARVEL_WINDOW_TEST_MAIN(ResourcesTest)

#include "resources_test.moc"
