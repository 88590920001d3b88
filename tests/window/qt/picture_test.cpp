// SPDX-License-Identifier: MIT
// The table picture on screens of different resolutions: the shipped JPEG
// where a logical pixel is one device pixel, the table drawn at the screen's
// resolution elsewhere, the painting of drawings itself, and the mark of the
// screw's place over the picture. Runs on three offscreen screens, the
// primary one at a device pixel ratio of 1, the others at 2 and 1.5 (see
// CMakeLists.txt).
#include "Unit1.h"
#include "WindowLanguage.h"

#include "combo_picking.h"
#include "error_box_guard.h"
#include "picture/tolerance_table.h"
#include "platform/jpeg.h"
#include "platform/platform.h"
#include "platform/qt/drawing.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>

extern "C" const unsigned char skarvel_tolerance_table_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_jpg_size;
extern "C" const unsigned char skarvel_tolerance_table_en_jpg[];
extern "C" const unsigned long skarvel_tolerance_table_en_jpg_size;

namespace {

std::span<const unsigned char> ShippedJpeg(Language language = Language::SimplifiedChinese) {
    return language == Language::English
               ? std::span<const unsigned char>{skarvel_tolerance_table_en_jpg,
                                                skarvel_tolerance_table_en_jpg_size}
               : std::span<const unsigned char>{skarvel_tolerance_table_jpg,
                                                skarvel_tolerance_table_jpg_size};
}

QImage DecodedJpeg(Language language = Language::SimplifiedChinese) {
    QImage image;
    platform::backend::DecodeJpeg(ShippedJpeg(language), [&image](int width, int height) {
        image = QImage(width, height, QImage::Format_RGB32);
        return platform::backend::PixelBuffer{image.bits(), static_cast<int>(image.bytesPerLine())};
    });
    return image;
}

// Pixels only, whatever the format and the device pixel ratio.
QImage Pixels(const QImage& image) {
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

QScreen* ScreenWithRatio(qreal ratio) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == ratio) {
            return screen;
        }
    }
    qFatal("no screen with a device pixel ratio of %g", ratio);
}

// The window on a screen, placed inside it, as the desktop places a window
// the user moved there.
void MoveTo(QWidget* window, QScreen* screen) {
    window->windowHandle()->setScreen(screen);
    window->move(screen->geometry().topLeft() + QPoint(20, 20));
    QCoreApplication::processEvents();
}

QWidget* Window(const platform::Form& form) {
    return static_cast<QWidget*>(form.NativeHandle());
}

QLabel* PictureOf(const TForm1& form) {
    return static_cast<QLabel*>(form.img1->NativeHandle());
}

// The picture's area of the window as the window paints it on its screen.
QImage GrabPicture(const TForm1& form) {
    return Window(form)->grab(PictureOf(form)->geometry()).toImage();
}

// How much detail an image holds: the mean squared step between neighbouring
// pixels, over all three colours. Sharp text has steep steps at its edges; a
// smooth enlargement spreads each step over two pixels.
double EdgeEnergy(const QImage& image) {
    const QImage pixels = Pixels(image);
    double sum = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 1; x < pixels.width(); ++x) {
            const int red = qRed(line[x]) - qRed(line[x - 1]);
            const int green = qGreen(line[x]) - qGreen(line[x - 1]);
            const int blue = qBlue(line[x]) - qBlue(line[x - 1]);
            sum += red * red + green * green + blue * blue;
        }
    }
    return sum / (double(pixels.width()) * pixels.height());
}

// The mean absolute difference per colour of two images of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage left = Pixels(a);
    const QImage right = Pixels(b);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            sum += std::abs(qRed(l[x]) - qRed(r[x])) + std::abs(qGreen(l[x]) - qGreen(r[x])) +
                   std::abs(qBlue(l[x]) - qBlue(r[x]));
        }
    }
    return sum / (3.0 * left.width() * left.height());
}

// The largest difference between the mean colours of two images over any
// 16 x 16 block (a JPEG's unit of work with 4:2:0 chroma), per colour. A
// JPEG's loss moves colours around within such a block but keeps its mean;
// a changed fill, frame or text changes the mean of the blocks it covers.
double LargestBlockShift(const QImage& a, const QImage& b) {
    const QImage left = Pixels(a);
    const QImage right = Pixels(b);
    constexpr int kBlock = 16;
    double largest = 0;
    for (int top = 0; top < left.height(); top += kBlock) {
        for (int leftEdge = 0; leftEdge < left.width(); leftEdge += kBlock) {
            double shift[3] = {0, 0, 0};
            int count = 0;
            for (int y = top; y < std::min(top + kBlock, left.height()); ++y) {
                const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
                const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
                for (int x = leftEdge; x < std::min(leftEdge + kBlock, left.width()); ++x) {
                    shift[0] += qRed(l[x]) - qRed(r[x]);
                    shift[1] += qGreen(l[x]) - qGreen(r[x]);
                    shift[2] += qBlue(l[x]) - qBlue(r[x]);
                    ++count;
                }
            }
            for (const double channel : shift) {
                largest = std::max(largest, std::abs(channel) / count);
            }
        }
    }
    return largest;
}

// The picture's area as the window paints it with that mark over it; the
// window's own mark is put back afterwards.
QImage GrabWithMark(TForm1& form, const platform::PictureMark& mark) {
    const platform::PictureMark kept = form.img1->Mark();
    form.img1->SetMark(mark);
    QImage image = Pixels(GrabPicture(form));
    form.img1->SetMark(kept);
    return image;
}

QRgb ToRgb(platform::Color colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}

bool IsMarkLine(QRgb pixel) {
    for (const auto level : {platform::MarkLevel::Offered, platform::MarkLevel::Picked}) {
        if ((pixel & RGB_MASK) == (ToRgb(platform::MarkStyleOf(level).line) & RGB_MASK)) {
            return true;
        }
    }
    return false;
}

// The grid's lines are dark grey on pale fills: darker than any fill, paler
// than nothing but the text, which stays clear of the frame.
bool IsGridLine(QRgb pixel) {
    return qGray(pixel) < 150;
}

bool IsInk(QRgb pixel) {
    return qGray(pixel) < 100;
}

// Where a cell's inside really lies between the frame lines of the picture
// painted at that ratio: scanned outwards from the middle of the box to the
// first dark pixel on each side, along a row and a column near the frame,
// clear of the centred text.
QRect MeasuredInside(const QImage& picture, const platform::Rect& box, qreal ratio) {
    const int middleX = qFloor((box.left + box.width / 2.0) * ratio);
    const int middleY = qFloor((box.top + box.height / 2.0) * ratio);
    const int scanY = qFloor((box.top + 3) * ratio);
    const int scanX = qFloor((box.left + 3) * ratio);
    const auto firstLine = [&](int from, int step, bool horizontal) {
        int at = from;
        while (at >= 0 && at < (horizontal ? picture.width() : picture.height())) {
            if (IsGridLine(horizontal ? picture.pixel(at, scanY) : picture.pixel(scanX, at))) {
                return at;
            }
            at += step;
        }
        return at;
    };
    const int left = firstLine(middleX, -1, true) + 1;
    const int right = firstLine(middleX, 1, true) - 1;
    const int top = firstLine(middleY, -1, false) + 1;
    const int bottom = firstLine(middleY, 1, false) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

class PictureTest : public QObject {
    Q_OBJECT

private slots:
    void drawingIsPaintedAtTheScale_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QSize>("devicePixels");
        QTest::newRow("1") << qreal(1) << QSize(626, 299);
        QTest::newRow("1.5") << qreal(1.5) << QSize(939, 449);
        QTest::newRow("2") << qreal(2) << QSize(1252, 598);
        QTest::newRow("3") << qreal(3) << QSize(1878, 897);
    }

    // Whatever the scale, the picture keeps its size in logical pixels.
    void drawingIsPaintedAtTheScale() {
        QFETCH(qreal, scale);
        QFETCH(QSize, devicePixels);
        const QImage image = platform::qt::RenderDrawing(picture::ToleranceTableDrawing(), scale);
        QCOMPARE(image.size(), devicePixels);
        QCOMPARE(image.devicePixelRatio(), scale);
        QCOMPARE(image.deviceIndependentSize().toSize(), QSize(626, 299));
    }

    void drawingThatCannotBePaintedIsRefused_data() {
        QTest::addColumn<platform::Drawing>("drawing");
        QTest::addColumn<qreal>("scale");
        const platform::Drawing table = picture::ToleranceTableDrawing();
        platform::Drawing empty = table;
        empty.width = 0;
        platform::Drawing noFont = table;
        noFont.fontPixels = 0;
        QTest::newRow("no width") << empty << qreal(1);
        QTest::newRow("no font size") << noFont << qreal(1);
        QTest::newRow("scale 0") << table << qreal(0);
        QTest::newRow("negative scale") << table << qreal(-2);
        QTest::newRow("scale NaN") << table << std::numeric_limits<qreal>::quiet_NaN();
        QTest::newRow("scale too large") << table << qreal(1000);
    }

    void drawingThatCannotBePaintedIsRefused() {
        QFETCH(platform::Drawing, drawing);
        QFETCH(qreal, scale);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 (void)platform::qt::RenderDrawing(drawing, scale));
    }

    void shippedJpegIsTheDrawingAtScale1_data() {
        QTest::addColumn<int>("languageIndex");
        for (const Language language : kLanguages) {
            QTest::newRow(LanguageCode(language).data()) << static_cast<int>(language);
        }
    }

    // Each shipped JPEG was encoded from its language's drawing at scale 1:
    // they differ by the JPEG's loss only, so the sharp picture on a finer
    // screen shows what the JPEG shows.
    void shippedJpegIsTheDrawingAtScale1() {
        QFETCH(int, languageIndex);
        const auto language = static_cast<Language>(languageIndex);
        const QImage drawn =
            platform::qt::RenderDrawing(picture::ToleranceTableDrawing(language), 1);
        const QImage jpeg = DecodedJpeg(language);
        QCOMPARE(jpeg.size(), drawn.size());
        // Measured: 5.4 for the shipped pair; the stripe fill made white, grey
        // grid lines, the cells moved by a pixel, or one header word or one
        // class's weight changed gives 8.8 to 98.
        const double shift = LargestBlockShift(jpeg, drawn);
        QVERIFY2(shift < 7.0, qPrintable(QString::number(shift)));
        // The other language's picture is not this one.
        const Language other =
            language == Language::English ? Language::SimplifiedChinese : Language::English;
        QVERIFY(LargestBlockShift(DecodedJpeg(other), drawn) >= 7.0);
    }

    void pictureFollowsTheScreensRatio_data() {
        QTest::addColumn<QList<qreal>>("ratios"); // the screens the window visits
        QTest::addColumn<int>("languageIndex");
        constexpr int zh = static_cast<int>(Language::SimplifiedChinese);
        constexpr int en = static_cast<int>(Language::English);
        QTest::newRow("ratio 1") << QList<qreal>{1} << zh;
        QTest::newRow("ratio 2") << QList<qreal>{2} << zh;
        QTest::newRow("ratio 1 to 2") << QList<qreal>{1, 2} << zh;
        QTest::newRow("ratio 2 back to 1") << QList<qreal>{2, 1} << zh;
        QTest::newRow("en ratio 1") << QList<qreal>{1} << en;
        QTest::newRow("en ratio 2") << QList<qreal>{2} << en;
        QTest::newRow("en ratio 2 back to 1") << QList<qreal>{2, 1} << en;
    }

    // At ratio 1 the picture is its language's shipped JPEG, pixel for pixel;
    // at 2 it is the drawing painted with twice the pixels each way, in the
    // same 626 x 299 logical pixels, and moving the window repaints it for
    // its screen.
    void pictureFollowsTheScreensRatio() {
        QFETCH(QList<qreal>, ratios);
        QFETCH(int, languageIndex);
        const auto language = static_cast<Language>(languageIndex);
        ErrorBoxGuard guard;
        const auto form = std::make_unique<TForm1>(language);
        form->Show();
        for (const qreal ratio : ratios) {
            MoveTo(Window(*form), ScreenWithRatio(ratio));
        }
        const qreal ratio = ratios.back();
        QCOMPARE(PictureOf(*form)->devicePixelRatioF(), ratio);
        const QPixmap shown = PictureOf(*form)->pixmap();
        QCOMPARE(shown.devicePixelRatio(), ratio);
        QCOMPARE(shown.size(), QSize(626, 299) * ratio);
        QCOMPARE(form->img1->PictureWidth(), 626);
        QCOMPARE(form->img1->PictureHeight(), 299);
        const QImage expected =
            ratio == 1
                ? DecodedJpeg(language)
                : platform::qt::RenderDrawing(picture::ToleranceTableDrawing(language), ratio);
        QCOMPARE(Pixels(shown.toImage()), Pixels(expected));
        QVERIFY(guard.Unexpected().isEmpty());
    }

    // Seen as the user sees it: the picture's area of the window at ratio 2 is
    // the table drawn at that resolution, with clearly more detail than the
    // area at ratio 1 enlarged smoothly.
    void pictureIsSharpAtRatio2() {
        ErrorBoxGuard guard;
        const auto form = std::make_unique<TForm1>();
        form->Show();
        // The table alone, without the screw's place marked over it.
        form->img1->SetMark({});
        MoveTo(Window(*form), ScreenWithRatio(1));
        const QImage single = GrabPicture(*form);
        QCOMPARE(single.size(), QSize(626, 299));
        MoveTo(Window(*form), ScreenWithRatio(2));
        const QImage sharp = GrabPicture(*form);
        QCOMPARE(sharp.size(), QSize(1252, 598));

        QCOMPARE(Pixels(sharp),
                 Pixels(platform::qt::RenderDrawing(picture::ToleranceTableDrawing(), 2)));
        const QImage enlarged = Pixels(single).scaled(single.size() * 2, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
        const double difference = MeanDifference(sharp, enlarged);
        const double sharpEnergy = EdgeEnergy(sharp);
        const double enlargedEnergy = EdgeEnergy(enlarged);
        qInfo("mean difference %.2f, edge energy %.0f sharp, %.0f enlarged", difference,
              sharpEnergy, enlargedEnergy);
        QVERIFY(difference > 2.0);
        QVERIFY(sharpEnergy > 1.5 * enlargedEnergy);
        QVERIFY(guard.Unexpected().isEmpty());
    }

    void markLiesInsideTheMarkedCells_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<QString>("preload"); // empty: the screw the window starts with
        QTest::addColumn<QString>("picked");  // the class the user picks, empty: none
        constexpr int zh = static_cast<int>(Language::SimplifiedChinese);
        constexpr int en = static_cast<int>(Language::English);
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QByteArray at = " at " + QByteArray::number(ratio);
            QTest::newRow("default screw" + at) << ratio << zh << QString() << QString();
            QTest::newRow("Fa0 1000, C5 picked" + at) << ratio << zh << "1000"
                                                      << "C5";
            QTest::newRow("en default screw" + at) << ratio << en << QString() << QString();
            QTest::newRow("en Fa0 1000, C5 picked" + at) << ratio << en << "1000"
                                                         << "C5";
        }
        QTest::newRow("Fa0 1000, none picked at 1.5") << 1.5 << zh << "1000" << QString();
    }

    // Every outline lies on the inside of its cell's frame as the picture
    // really draws it (the JPEG's grid at 1, the drawing's elsewhere), in
    // whole device pixels; the frame and the cell's number stay visible.
    void markLiesInsideTheMarkedCells() {
        QFETCH(qreal, ratio);
        QFETCH(int, languageIndex);
        QFETCH(QString, preload);
        QFETCH(QString, picked);
        ErrorBoxGuard guard;
        const auto form = std::make_unique<TForm1>(static_cast<Language>(languageIndex));
        form->Show();
        MoveTo(Window(*form), ScreenWithRatio(ratio));
        if (!preload.isEmpty()) {
            form->edtFa0->SetText(preload.toStdString());
        }
        if (!picked.isEmpty()) {
            PickWithMouse(form->cbbPC, picked);
        }
        const platform::PictureMark mark = form->img1->Mark();
        const QImage plain = GrabWithMark(*form, {});
        const QImage marked = GrabWithMark(*form, mark);
        QCOMPARE(marked.size(), plain.size());

        std::vector<QRect> outlined;
        int pickedBoxes = 0;
        for (const platform::MarkBox& box : mark.boxes) {
            if (box.level == platform::MarkLevel::Band) {
                continue;
            }
            pickedBoxes += box.level == platform::MarkLevel::Picked ? 1 : 0;
            const QRect inside = platform::qt::MarkInterior(box.box, ratio);
            QCOMPARE(inside, MeasuredInside(plain, box.box, ratio));
            outlined.push_back(inside);
            const int width = qRound(platform::MarkStyleOf(box.level).lineWidth * ratio);
            const int middleY = inside.center().y();
            const int middleX = inside.center().x();
            // The outline begins right inside the frame, which stays a line.
            for (const QPoint point :
                 {QPoint(inside.left(), middleY), QPoint(inside.right() - width + 1, middleY),
                  QPoint(middleX, inside.top()), QPoint(middleX, inside.bottom() - width + 1)}) {
                QVERIFY2(
                    IsMarkLine(marked.pixel(point)),
                    qPrintable(box.level == platform::MarkLevel::Picked ? "picked" : "offered"));
            }
            for (const QPoint point :
                 {QPoint(inside.left() - 1, middleY), QPoint(inside.right() + 1, middleY),
                  QPoint(middleX, inside.top() - 1), QPoint(middleX, inside.bottom() + 1)}) {
                QVERIFY(!IsMarkLine(marked.pixel(point)));
                QVERIFY(IsGridLine(marked.pixel(point)));
            }
            // The cell's number is all there, not painted over.
            int ink = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    if (IsInk(plain.pixel(x, y))) {
                        ++ink;
                        QVERIFY2(!IsMarkLine(marked.pixel(x, y)),
                                 qPrintable(QString("%1,%2").arg(x).arg(y)));
                        QVERIFY(IsInk(marked.pixel(x, y)) || qGray(marked.pixel(x, y)) < 120);
                    }
                }
            }
            QVERIFY(ink > 10);
        }
        QCOMPARE(pickedBoxes, picked.isEmpty() && !preload.isEmpty() ? 0 : 1);
        QVERIFY(outlined.size() >= 4);
        // No outline colour anywhere else.
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                if (IsMarkLine(marked.pixel(x, y)) && !IsMarkLine(plain.pixel(x, y))) {
                    QVERIFY2(std::any_of(outlined.begin(), outlined.end(),
                                         [&](const QRect& r) { return r.contains(x, y); }),
                             qPrintable(QString("%1,%2").arg(x).arg(y)));
                }
            }
        }
        QVERIFY(guard.Unexpected().isEmpty());
    }

    void noGradeMarksNothing_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("length");
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QByteArray at = " at " + QByteArray::number(ratio);
            QTest::newRow("L 2401" + at) << ratio << "2401";
            QTest::newRow("L 12000" + at) << ratio << "12000";
        }
    }

    // When no grade is offered no cell is marked; only the note saying why
    // lies over the table, painted as a cell of the drawing is.
    void noGradeMarksNothing() {
        QFETCH(qreal, ratio);
        QFETCH(QString, length);
        ErrorBoxGuard guard;
        const auto form = std::make_unique<TForm1>();
        form->Show();
        MoveTo(Window(*form), ScreenWithRatio(ratio));
        form->edtL->SetText(length.toStdString());
        QCOMPARE(form->cbbPC->Count(), 0);
        const platform::PictureMark mark = form->img1->Mark();
        QVERIFY(mark.boxes.empty());
        QVERIFY(!mark.note.text.empty());
        const QImage plain = GrabWithMark(*form, {});
        const QImage shown = Pixels(GrabPicture(*form));
        platform::Drawing withNote = picture::ToleranceTableDrawing();
        withNote.cells.push_back(mark.note);
        const QImage note = Pixels(platform::qt::RenderDrawing(withNote, ratio));
        // The note's box with its frame lines, in device pixels.
        const platform::Rect& box = mark.note.box;
        const QRect noteArea(
            QPoint(qFloor((box.left - 0.5) * ratio), qFloor((box.top - 0.5) * ratio)),
            QPoint(qCeil((box.left + box.width + 0.5) * ratio),
                   qCeil((box.top + box.height + 0.5) * ratio)));
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                QVERIFY(!IsMarkLine(shown.pixel(x, y)));
                if (!noteArea.contains(x, y)) {
                    QCOMPARE(shown.pixel(x, y), plain.pixel(x, y));
                }
            }
        }
        // The note as the drawing paints a cell: its fill and frame exactly,
        // its text alike (the screen's glyphs at 100 % are hinted apart from
        // an image's; measured: under 0.01 at 1.5 and 2, 1.8 and 2.4 at 1).
        const QPoint fill((noteArea.left() + 4 * ratio), noteArea.center().y());
        QCOMPARE(shown.pixel(fill), ToRgb(mark.note.fill) | 0xff000000);
        const QPoint frame(noteArea.center().x(), qFloor((box.top - 0.5) * ratio + 0.5));
        QCOMPARE(shown.pixel(frame), ToRgb(mark.note.frame) | 0xff000000);
        const double difference = MeanDifference(shown.copy(noteArea), note.copy(noteArea));
        QVERIFY2(difference < (ratio == 1 ? 3.0 : 0.1), qPrintable(QString::number(difference)));
        QVERIFY(guard.Unexpected().isEmpty());
    }

    // Under an empty mark nothing is painted over the picture: at 100 % the
    // Chinese picture is the shipped JPEG, byte for byte.
    void emptyMarkLeavesTheJpegAsShipped() {
        ErrorBoxGuard guard;
        const auto form = std::make_unique<TForm1>();
        form->Show();
        MoveTo(Window(*form), ScreenWithRatio(1));
        QVERIFY(!form->img1->Mark().Empty());
        form->img1->SetMark({});
        QCOMPARE(Pixels(GrabPicture(*form)), Pixels(DecodedJpeg()));
        QVERIFY(guard.Unexpected().isEmpty());
    }

    // A drawing must stand for the same picture as the JPEG: another size
    // would change the layout on finer screens.
    void drawingOfAnotherSizeIsRefused() {
        platform::Drawing drawing = picture::ToleranceTableDrawing();
        drawing.width = 600;
        platform::ControlRow row{};
        row.name = "picture";
        row.kind = platform::ControlKind::Picture;
        row.width = 626;
        row.height = 299;
        row.picture = ShippedJpeg();
        row.drawing = &drawing;
        const platform::Layout layout{{"Broken", "Broken", 900, 400, {}, 0, {}, {}, {}}, {&row, 1}};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, platform::Form form(layout));
    }
};

SKARVEL_WINDOW_TEST_MAIN(PictureTest)

#include "picture_test.moc"
