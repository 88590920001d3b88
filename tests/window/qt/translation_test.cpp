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
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "translation_test.moc"
