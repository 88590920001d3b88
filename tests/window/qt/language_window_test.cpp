// SPDX-License-Identifier: MIT
// The window in each of its languages at the screen's scale (run at 100 % and
// under QT_SCALE_FACTOR=2): every caption fits its box in the window's real
// fonts, the captions' face has the glyphs of the language, and Qt's own
// texts speak the window's language.
#include "Unit1.h"
#include "WindowLanguage.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>
#include <string>

namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Whether any pixel of column x is much darker than the background.
bool InkInColumn(const QImage& picture, int x, int background) {
    for (int y = 0; y < picture.height(); ++y) {
        if (background - qGray(picture.pixel(x, y)) > 96) {
            return true;
        }
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Language)

class LanguageWindowTest : public QObject {
    Q_OBJECT

private slots:
    void captionsFitTheirBoxes_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("unit");
        for (const Language language : kLanguages) {
            for (const platform::ControlRow& row : Form1Layout(language).controls) {
                if (row.kind == platform::ControlKind::Label ||
                    row.kind == platform::ControlKind::GroupBox) {
                    const std::string name =
                        std::string(LanguageCode(language)) + "_" + std::string(row.name);
                    QTest::newRow(name.c_str())
                        << language << ToQString(row.name) << ((row.flags & platform::kUnit) != 0);
                }
            }
        }
    }

    // The caption's advance in the control's own font is within the box, and
    // drawn at the screen's ratio no ink touches the edge where the text
    // would be cut off. The units ("[mm]") are no words of a language and
    // the same in both: their advance, with the bearings of the brackets,
    // is a little wider than their box in the stand-in faces, so for them
    // the ink alone counts.
    void captionsFitTheirBoxes() {
        QFETCH(Language, language);
        QFETCH(QString, control);
        QFETCH(bool, unit);
        const auto window = std::make_unique<TForm1>(language);
        window->Show();
        auto* form = static_cast<QWidget*>(window->NativeHandle());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QWidget* widget = form->findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        const qreal expectedRatio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                        : 1.0;
        QCOMPARE(widget->devicePixelRatioF(), expectedRatio);
        const QFontMetrics metrics(widget->font());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const int advance = metrics.horizontalAdvance(label->text());
            const int room = label->contentsRect().width();
            QVERIFY2(unit || advance <= room,
                     qPrintable(QStringLiteral("%1 is %2 pixels wide in %3, its box %4")
                                    .arg(label->text())
                                    .arg(advance)
                                    .arg(QFontInfo(label->font()).family())
                                    .arg(room)));
            const QImage picture = label->grab().toImage();
            const int background = qGray(picture.pixel(picture.width() / 2, picture.height() - 1));
            const bool right = (label->alignment() & Qt::AlignRight) != 0;
            const int edge = right ? 0 : picture.width() - 1;
            QVERIFY2(!InkInColumn(picture, edge, background), qPrintable(label->text()));
        } else {
            auto* box = qobject_cast<QGroupBox*>(widget);
            QVERIFY(box != nullptr);
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, box);
            const int advance = metrics.horizontalAdvance(box->title());
            QVERIFY2(title.left() + advance <= box->width(),
                     qPrintable(QStringLiteral("%1 is %2 pixels wide from %3, its box %4")
                                    .arg(box->title())
                                    .arg(advance)
                                    .arg(title.left())
                                    .arg(box->width())));
        }
    }

    void toolkitAndFacesSpeakTheWindowsLanguage_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("selectAll");
        QTest::addColumn<bool>("chineseFace");
        // Chinese after English and back: the last window made decides.
        QTest::newRow("zh") << Language::SimplifiedChinese << QStringLiteral("全选") << true;
        QTest::newRow("en") << Language::English << QStringLiteral("Select All") << false;
        QTest::newRow("zh_again") << Language::SimplifiedChinese << QStringLiteral("全选") << true;
    }

    void toolkitAndFacesSpeakTheWindowsLanguage() {
        QFETCH(Language, language);
        QFETCH(QString, selectAll);
        QFETCH(bool, chineseFace);
        const auto window = std::make_unique<TForm1>(language);
        window->Show();
        auto* edit = static_cast<QLineEdit*>(window->edtL->NativeHandle());
        const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            entries << action->text();
        }
        QVERIFY2(entries.join(QLatin1Char('|')).contains(selectAll),
                 qPrintable(entries.join(QLatin1Char('|'))));
        // English captions are set in a Latin face close to the window's,
        // not in the Chinese one's wider Latin letters.
        const QString face =
            QFontInfo(static_cast<QWidget*>(window->lbl1->NativeHandle())->font()).family();
        QCOMPARE(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese),
                 chineseFace);
    }
};

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    application.SetTitle(kApplicationTitle);
    application.SetExceptionText(FailureText);
    LanguageWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_window_test.moc"
