// SPDX-License-Identifier: MIT
// Qt's own texts in the window's language: found where Qt keeps its
// translations, and a clear English fallback, never a failure, where they are
// missing. Runs under a bare Qt application, so that no translation is
// installed before the test installs one.
#include "platform/qt/widgets.h"

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <QFont>
#include <QTranslator>

#include <array>
#include <memory>
#include <span>
#include <string_view>

namespace {

// The texts of the entries of a line edit's context menu.
QString ContextMenuTexts() {
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            entries << action->text();
        }
    }
    return entries.join(QLatin1Char('|'));
}

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first: nothing is installed yet.
    void missingTranslationLeavesQtsEnglishTexts() {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QVERIFY(!platform::qt::InstallToolkitTranslation(*qApp, "zh_CN", empty.path()));
        QVERIFY(!platform::qt::InstallToolkitTranslation(*qApp, "zh_CN", empty.path() + "/none"));
        const QString texts = ContextMenuTexts();
        QVERIFY2(texts.contains(QStringLiteral("&Paste")), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("Select All")), qPrintable(texts));
    }

    void qtsTranslationMakesTheTextsChinese() {
        QVERIFY(platform::qt::InstallToolkitTranslation(
            *qApp, "zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        const QString texts = ContextMenuTexts();
        QVERIFY2(texts.contains(QStringLiteral("粘贴")), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("全选")), qPrintable(texts));
        QVERIFY2(!texts.contains(QStringLiteral("Paste")), qPrintable(texts));
    }

    // A window row brings its language along: its font's stand-ins, first
    // choice first, and Qt's translation, installed once however many
    // windows name it.
    void windowRowCarriesItsLanguage() {
        qDeleteAll(qApp->findChildren<QTranslator*>());
        QVERIFY(ContextMenuTexts().contains(QStringLiteral("Select All")));

        const std::array<std::string_view, 2> substitutes = {"Stand-in One", "Stand-in Two"};
        platform::WindowRow row{};
        row.font.family = "Missing Family";
        row.toolkitLocale = "zh_CN";
        row.fontSubstitutes = substitutes;
        platform::qt::ApplyWindowLanguage(row);
        platform::qt::ApplyWindowLanguage(row);
        // Qt keeps the names in lower case.
        QCOMPARE(QFont::substitutes("Missing Family"),
                 (QStringList{"stand-in one", "stand-in two"}));
        QCOMPARE(qApp->findChildren<QTranslator*>().size(), 1);
        const QString texts = ContextMenuTexts();
        QVERIFY2(texts.contains(QStringLiteral("全选")), qPrintable(texts));
    }

    // The toolkit speaks the language of the window made last: a window of
    // another language takes the previous one's translation and stand-ins
    // away, in either direction.
    void windowOfAnotherLanguageSwitchesQtsTexts() {
        qDeleteAll(qApp->findChildren<QTranslator*>());
        const std::array<std::string_view, 1> chineseFaces = {"Chinese Stand-in"};
        const std::array<std::string_view, 1> latinFaces = {"Latin Stand-in"};
        struct Step {
            std::string_view locale;
            std::span<const std::string_view> substitutes;
            QString present;
            QString absent;
        };
        const std::array<Step, 4> steps = {{
            {"zh_CN", chineseFaces, QStringLiteral("全选"), QStringLiteral("Select All")},
            {"en", latinFaces, QStringLiteral("Select All"), QStringLiteral("全选")},
            {"zh_CN", chineseFaces, QStringLiteral("全选"), QStringLiteral("Select All")},
            {"", latinFaces, QStringLiteral("Select All"), QStringLiteral("全选")},
        }};
        for (const Step& step : steps) {
            platform::WindowRow row{};
            row.font.family = "Window Family";
            row.toolkitLocale = step.locale;
            row.fontSubstitutes = step.substitutes;
            platform::qt::ApplyWindowLanguage(row);
            const QString texts = ContextMenuTexts();
            QVERIFY2(texts.contains(step.present), qPrintable(texts));
            QVERIFY2(!texts.contains(step.absent), qPrintable(texts));
            QCOMPARE(QFont::substitutes("Window Family"),
                     QStringList{QString::fromUtf8(step.substitutes.front().data(),
                                                   qsizetype(step.substitutes.front().size()))
                                     .toLower()});
        }
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "translation_test.moc"
