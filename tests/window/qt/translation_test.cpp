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

#include <memory>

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
        QVERIFY(!platform::qt::InstallToolkitTranslation(*qApp, empty.path()));
        QVERIFY(!platform::qt::InstallToolkitTranslation(*qApp, empty.path() + "/none"));
        const QString texts = ContextMenuTexts();
        QVERIFY2(texts.contains(QStringLiteral("&Paste")), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("Select All")), qPrintable(texts));
    }

    void qtsTranslationMakesTheTextsChinese() {
        QVERIFY(platform::qt::InstallToolkitTranslation(
            *qApp, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        const QString texts = ContextMenuTexts();
        QVERIFY2(texts.contains(QStringLiteral("粘贴")), qPrintable(texts));
        QVERIFY2(texts.contains(QStringLiteral("全选")), qPrintable(texts));
        QVERIFY2(!texts.contains(QStringLiteral("Paste")), qPrintable(texts));
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "translation_test.moc"
