// SPDX-License-Identifier: MIT
// The window's command and its reason for offering no grade, through Qt's own
// events: Alt+Shift+C wherever the focus is, the context menus of the picture
// and of the background, the clipboard they fill, the edits' own Ctrl+C, and
// the class list's tool tip and description as assistive technology gets them.
#include "Unit1.h"

#include "error_box_guard.h"
#include "native_widgets.h"
#include "platform/platform.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

// Right-clicks at a point of a widget, as the mouse does, and returns the
// menu that opens (null when none does).
QMenu* OpenContextMenu(QWidget* widget, const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList Entries(const QMenu& menu) {
    QStringList entries;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            entries << action->text();
        }
    }
    return entries;
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ErrorBoxGuard> guard_;
    std::unique_ptr<TForm1> form_;

    TForm1& Form() { return *form_; }

    void Open(Language language) {
        form_ = std::make_unique<TForm1>(language);
        form_->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Native(*form_)));
        QApplication::setActiveWindow(Native(*form_));
        QVERIFY(QTest::qWaitForWindowActive(Native(*form_)));
    }

private slots:
    void init() {
        guard_ = std::make_unique<ErrorBoxGuard>();
        QGuiApplication::clipboard()->clear();
    }

    void cleanup() {
        form_.reset();
        const QStringList unexpected = guard_->Unexpected();
        guard_.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }

    void reasonIsTheClassListsToolTipAndDescription_data() {
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("reasonStart"); // empty: no reason
        for (const auto& [language, noGrade] :
             {std::pair{Language::SimplifiedChinese, QStringLiteral("无可选精度等级")},
              std::pair{Language::English, QStringLiteral("No grade is offered: ")}}) {
            const int index = static_cast<int>(language);
            const QByteArray tag = language == Language::English ? "en " : "";
            QTest::newRow(tag + "L 2401") << index << "2401" << noGrade;
            QTest::newRow(tag + "L 12000") << index << "12000" << noGrade;
            QTest::newRow(tag + "L 1300, items listed") << index << "1300" << QString();
            QTest::newRow(tag + "L empty, group unusable") << index << "" << QString();
        }
    }

    // Why the list offers no grade is its tool tip and its description; it
    // goes once the list has items again or its group cannot be used.
    void reasonIsTheClassListsToolTipAndDescription() {
        QFETCH(int, languageIndex);
        QFETCH(QString, length);
        QFETCH(QString, reasonStart);
        const auto language = static_cast<Language>(languageIndex);
        Open(language);
        auto* list = Native<QComboBox>(Form().cbbPC);
        QCOMPARE(list->toolTip(), QString());
        // From a screw without a grade, so that the reason has to go again.
        Form().edtL->SetText("2401");
        QVERIFY(!list->toolTip().isEmpty());
        Form().edtL->SetText(length.toStdString());

        const QString reason = QString::fromStdString(Form().cbbPC->ToolTip());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(list->toolTip(), reason);
        QCOMPARE(list->accessibleDescription(), reason);
        QCOMPARE(accessible->text(QAccessible::Description), reason);
        if (reasonStart.isEmpty()) {
            QCOMPARE(reason, QString());
            QVERIFY(Form().cbbPC->Description().empty());
        } else {
            QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));
            QCOMPARE(QString::fromStdString(Form().img1->Mark().note.text), reason);
            QCOMPARE(Form().cbbPC->Count(), 0);
        }
        if (length == "2401" && language == Language::English) {
            QCOMPARE(reason, "No grade is offered: the L/D ratio (60.025) is above 60 for a "
                             "thread length up to 4000 mm.");
        }
        // The picture says where the screw stands, and why no grade is offered.
        QCOMPARE(accessible->text(QAccessible::Description), reason);
        const QString picture = QAccessible::queryAccessibleInterface(Native(Form().img1))
                                    ->text(QAccessible::Description);
        QCOMPARE(picture, QString::fromStdString(Form().img1->Description()));
        if (!reasonStart.isEmpty()) {
            QVERIFY2(picture.contains(reason), qPrintable(picture));
        }
    }

    void copyResultPutsTheSummaryOnTheClipboard_data() {
        QTest::addColumn<int>("languageIndex");
        QTest::addColumn<QString>("via");
        for (const char* via : {"Alt+Shift+C in an edit", "Alt+Shift+C in the class list",
                                "picture menu", "background menu", "label menu"}) {
            QTest::newRow(via) << static_cast<int>(Language::SimplifiedChinese) << via;
            QTest::newRow((std::string("en ") + via).c_str())
                << static_cast<int>(Language::English) << via;
        }
    }

    // The command runs from its shortcut wherever the focus is, and from the
    // entry of the picture's and the background's context menu, which shows
    // its caption and its shortcut.
    void copyResultPutsTheSummaryOnTheClipboard() {
        QFETCH(int, languageIndex);
        QFETCH(QString, via);
        const auto language = static_cast<Language>(languageIndex);
        Open(language);
        QWidget* window = Native(Form());
        if (via.startsWith("Alt+Shift+C")) {
            QWidget* focus = via.endsWith("edit") ? Native(Form().edtFa0) : Native(Form().cbbPC);
            focus->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            const QString before =
                via.endsWith("edit") ? Native<QLineEdit>(Form().edtFa0)->text() : QString();
            QTest::keyClick(focus, Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier);
            if (via.endsWith("edit")) {
                // The keys were the command's, not a character for the field.
                QCOMPARE(Native<QLineEdit>(Form().edtFa0)->text(), before);
            }
        } else {
            QWidget* target = window;
            QPoint at(4, window->height() - 4); // the bare background
            if (via == "picture menu") {
                target = Native(Form().img1);
                at = target->rect().center();
            } else if (via == "label menu") {
                target = Native(Form().lbl1);
                at = target->rect().center();
            } else {
                QCOMPARE(window->childAt(at), nullptr);
            }
            QMenu* menu = OpenContextMenu(target, at);
            QVERIFY(menu != nullptr);
            const QString caption =
                QString::fromUtf8(language == Language::English ? "Copy result" : "复制结果");
            QCOMPARE(Entries(*menu), QStringList{caption});
            QAction* entry = menu->actions().front();
            // What the entry shows beside its caption, and what a screen
            // reader hears.
            QCOMPARE(entry->shortcut().toString(QKeySequence::NativeText), "Alt+Shift+C");
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(menu)->child(0);
            QCOMPARE(item->text(QAccessible::Name), caption);
            QCOMPARE(item->text(QAccessible::Accelerator), "Alt+Shift+C");
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        }
        QCOMPARE(Clipboard(), QString::fromStdString(Form().ResultSummary()));
        QVERIFY(
            Clipboard().contains(language == Language::English ? "Accuracy grade: C3" : "：C3"));
    }

    // The edits keep Qt's own context menu and copy their own selection.
    void editsKeepTheirOwnCopyAndMenu() {
        Open(Language::English);
        auto* edit = Native<QLineEdit>(Form().edtL);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard(), "1300");
        QCOMPARE(edit->text(), "1300");
        QMenu* menu = OpenContextMenu(edit, edit->rect().center());
        QVERIFY(menu != nullptr);
        const QStringList entries = Entries(*menu);
        QVERIFY2(!entries.join('|').contains("Copy result"), qPrintable(entries.join('|')));
        menu->close();
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }
};

SKARVEL_WINDOW_TEST_MAIN(CommandsTest)

#include "commands_test.moc"
