// SPDX-License-Identifier: MIT
// The calculator window's Qt side: the real widgets behind the platform's
// face, driven with Qt's own events where the neutral scenarios cannot reach
// (window flags, fonts and palette, widget parents, keyboard order, input
// methods, undo, real mouse moves, assistive technology, the event loop).
#include "Unit1.h"

#include "combo_picking.h"
#include "error_box_guard.h"
#include "native_widgets.h"
#include "platform/platform.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

// Selects the whole text with the keyboard (Ctrl+A is one of the filtered keys).
void SelectAll(QWidget* edit) {
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
}

QWidget* Control(TForm1& form, const QString& name) {
    auto* widget = Native(form)->findChild<QWidget*>(name);
    if (widget == nullptr) {
        qFatal("no control %s", qPrintable(name));
    }
    return widget;
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ErrorBoxGuard> guard_;
    std::unique_ptr<TForm1> form_;
    std::vector<std::string> opened_;

    TForm1& Form() { return *form_; }

private slots:
    void init() {
        guard_ = std::make_unique<ErrorBoxGuard>();
        opened_.clear();
        platform::SetUrlOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        form_ = std::make_unique<TForm1>();
        form_->Show();
        QVERIFY(QTest::qWaitForWindowExposed(Native(*form_)));
    }

    void cleanup() {
        form_.reset();
        platform::SetUrlOpener({});
        const QStringList unexpected = guard_->Unexpected();
        guard_.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }

    void windowIsAFixedToolWindowCentredOnTheDesktop() {
        TForm1& window = Form();
        QWidget& form = *Native(window);
        QCOMPARE(form.objectName(), "Form1");
        QCOMPARE(form.windowTitle(), "SkarvelV1.0");
        QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
        QCOMPARE(form.size(), QSize(892, 335));
        QCOMPARE(form.minimumSize(), QSize(892, 335));
        QCOMPARE(form.maximumSize(), QSize(892, 335));
        const Qt::WindowFlags flags = form.windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        const QPoint centre = form.screen()->availableGeometry().center();
        // Within the frame's border: where the frame size is only known after
        // showing, the client area is what gets centred.
        const QRect frame = form.frameGeometry();
        const int slackX = (frame.width() - form.width()) / 2 + 1;
        const int slackY = (frame.height() - form.height()) / 2 + 1;
        QVERIFY(qAbs(frame.center().x() - centre.x()) <= slackX);
        QVERIFY(qAbs(frame.center().y() - centre.y()) <= slackY);
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&form);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), "SkarvelV1.0");
        // The layout's fonts, with an installed stand-in in front where the
        // system lacks them; the Chinese captions get a face that has Chinese.
        QVERIFY(form.font().families().contains("MS Sans Serif"));
        QCOMPARE(form.font().pointSize(), 8);
        QVERIFY(Native(window.lbl1)->font().families().contains("MS Sans Serif"));
        const QString captionFace = QFontInfo(Native(window.lbl1)->font()).family();
        QVERIFY2(
            QFontDatabase::writingSystems(captionFace).contains(QFontDatabase::SimplifiedChinese),
            qPrintable(captionFace));
        QVERIFY(Native(window.lbl17)->font().families().contains("Arial"));
        QCOMPARE(Native(window.lbl17)->font().pointSize(), 8);
        QVERIFY(Native(window.lbl17)->font().underline());
        QVERIFY(!Native<QComboBox>(window.cbbPC)->isEditable());
        for (const platform::Edit* output : {window.edtST, window.edtTV, window.edtTVK}) {
            QVERIFY(Native<QLineEdit>(output)->isReadOnly());
        }
        for (const platform::Edit* input :
             {window.edtL, window.edtD, window.edtBCD, window.edtPh, window.edtFa0}) {
            QVERIFY(!Native<QLineEdit>(input)->isReadOnly());
        }
        for (const platform::StaticText* display : {window.txtLDrate, window.txtTVrate}) {
            QCOMPARE(Native<QLabel>(display)->frameStyle(), QFrame::Panel | QFrame::Sunken);
        }
        QCOMPARE(Native<QLabel>(window.img1)->pixmap().size(), QSize(626, 299));
        QCOMPARE(Native<QLabel>(window.lbl16)->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight | Qt::AlignTrailing);
        // Labels hand the focus to the field they name.
        QCOMPARE(Native<QLabel>(window.lbl1)->buddy(), Native(window.edtL));
        QCOMPARE(Native<QLabel>(window.lbl7)->buddy(), Native(window.cbbPC));
        QCOMPARE(Native<QLabel>(window.lbl10)->buddy(), Native(window.edtTV));
        QCOMPARE(Native<QLabel>(window.lbl6)->buddy(), Native(window.txtLDrate));
        // A unit label is not the name of its field.
        QCOMPARE(Native<QLabel>(window.lbl11)->buddy(), nullptr);

        // Keyboard order through the window, the link last.
        const QStringList expectedOrder = {"edtL",  "edtD",  "edtBCD", "edtPh",  "edtFa0",
                                           "cbbPC", "edtST", "edtTV",  "edtTVK", "lbl17"};
        QStringList order;
        QWidget* widget = Native(window.edtL);
        do {
            if (widget->focusPolicy() & Qt::TabFocus) {
                order << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != Native(window.edtL));
        QCOMPARE(order, expectedOrder);
    }

    // Controls inside a group are the group's children; the others the window's.
    void controlsSitInTheirParents() {
        for (const platform::ControlRow& row : Form1Layout().controls) {
            const QWidget* control = Control(Form(), QString::fromUtf8(row.name));
            const QString parent =
                row.parent.empty() ? QStringLiteral("Form1") : QString::fromUtf8(row.parent);
            QCOMPARE(control->parentWidget()->objectName(), parent);
            QCOMPARE(control->objectName(), QString::fromUtf8(row.name));
        }
    }

    void keyFilter_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed"); // by an input method instead of a key
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("clipboard");  // the clipboard starts with "77"
        QTest::addColumn<QString>("typedFirst"); // typed before the key under test

        // The filter's rules are the scenarios' key table, which runs on every
        // backend with real key events; here only what Qt alone shows: a key
        // Qt delivers without text, what Ctrl+A and Ctrl+Z leave behind in
        // the widget, and text committed by an input method.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const QString no;
        QTest::newRow("left") << "edtBCD"
                              << "41.75" << int(Qt::Key_Left) << none << no << no << "41.75"
                              << "77" << no;
        QTest::newRow("ctrl+z discarded")
            << "edtBCD"
            << "41.75" << int(Qt::Key_Z) << ctrl << no << no << "41.751"
            << "77"
            << "1";
        QTest::newRow("ctrl+a discarded then typed")
            << "edtBCD"
            << "41.75" << int(Qt::Key_A) << ctrl << no << no << "41.75"
            << "77" << no;

        // Committed input-method text: each character is judged against the text
        // the characters before it produced.
        QTest::newRow("im digits and letters") << "edtFa0"
                                               << "" << 0 << none << no << "1a2b"
                                               << "12"
                                               << "77" << no;
        QTest::newRow("im second point") << "edtBCD"
                                         << "4" << 0 << none << no << ".5.6"
                                         << "4.56"
                                         << "77" << no;
        QTest::newRow("im full-width") << "edtPh"
                                       << "1" << 0 << none << no << "０.５"
                                       << "1."
                                       << "77" << no;
    }

    void keyFilter() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QString, after);
        QFETCH(QString, clipboard);
        QFETCH(QString, typedFirst);

        auto* edit = static_cast<QLineEdit*>(Control(Form(), field));
        edit->setText(before);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, typedFirst);
        QGuiApplication::clipboard()->setText(QStringLiteral("77"));
        guard_->Take(); // an intermediate text such as "." may be unusable, never an error

        if (!committed.isEmpty()) {
            QInputMethodEvent event;
            event.setCommitString(committed);
            QApplication::sendEvent(edit, &event);
        } else {
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), typed);
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
        QCOMPARE(edit->text(), after);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
            QVERIFY(!edit->hasSelectedText());
        }
        if (key == Qt::Key_Z && modifiers == Qt::ControlModifier) {
            // The typing was there to undo and still is.
            QVERIFY(edit->isUndoAvailable());
        }
    }

    void returnReachesTheField() {
        auto* edit = Native<QLineEdit>(Form().edtFa0);
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
    }

    // Real mouse moves, from the other label onto the link and back.
    void linkTurnsBlueUnderTheMouseAndBlackAfter() {
        TForm1& form = Form();
        QWidget* other = Native(form.lbl16);
        QWidget* link = Native(form.lbl17);
        QTest::mouseMove(other, other->rect().center());
        QTest::mouseMove(link, link->rect().center());
        QTRY_COMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QTest::mouseMove(other, other->rect().center());
        QTRY_COMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        QVERIFY(opened_.empty());
    }

    void clickOnTheLinkOpensTheAuthorsAddress() {
        TForm1& form = Form();
        QWidget* other = Native(form.lbl16);
        QWidget* link = Native(form.lbl17);
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        QCOMPARE(opened_, std::vector<std::string>{"https://" SKARVEL_AUTHOR_URL});
        // A press elsewhere that is released on the label is no click.
        opened_.clear();
        QTest::mousePress(other, Qt::LeftButton, {}, other->rect().center());
        QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().center());
        QVERIFY(opened_.empty());
        // Nor is a press on the label released outside it.
        QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-5, -5));
        QVERIFY(opened_.empty());
    }

    // What a screen reader finds for each kind of control: its role and, for
    // a field, the shown text as its value.
    void controlsReachAssistiveTechnology_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("value");
        auto row = [](const char* control, QAccessible::Role role, const QString& value) {
            QTest::newRow(control) << control << int(role) << value;
        };
        row("edtL", QAccessible::EditableText, "1300");
        row("edtBCD", QAccessible::EditableText, "41.75");
        row("edtFa0", QAccessible::EditableText, "3000");
        row("edtST", QAccessible::EditableText, "865 N.mm");
        row("edtTVK", QAccessible::EditableText, "6.17~11.46 Kgf.cm");
        row("txtLDrate", QAccessible::StaticText, "32.5");
        row("txtTVrate", QAccessible::StaticText, "±30%");
        row("cbbPC", QAccessible::ComboBox, "C3");
        row("lbl5", QAccessible::StaticText, "");
        row("lbl15", QAccessible::StaticText, "");
        row("lbl17", QAccessible::Link, "");
        row("img1", QAccessible::Graphic, "");
        row("grp2", QAccessible::Grouping, "");
    }

    void controlsReachAssistiveTechnology() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, value);
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(Control(Form(), control));
        QVERIFY(accessible != nullptr);
        QCOMPARE(int(accessible->role()), role);
        if (!value.isEmpty()) {
            QCOMPARE(accessible->text(QAccessible::Value), value);
        }
    }

    // Every control's name and description are the face's
    // (platform::AccessibleName, AccessibleDescription; their table is tested
    // once, at the face). The window sets the picture's description to where
    // the screw stands before the table itself.
    void everyControlIsAnnouncedAsTheFaceSays() {
        const platform::Layout& layout = Form().FormLayout();
        for (const auto& control : Form().Controls()) {
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(Native(control.get()));
            QVERIFY(accessible != nullptr);
            const QByteArray name(control->Name().data(), qsizetype(control->Name().size()));
            QVERIFY2(accessible->text(QAccessible::Name).toStdString() ==
                         platform::AccessibleName(layout, control->Row()),
                     name.constData());
            QVERIFY2(accessible->text(QAccessible::Description).toStdString() ==
                         control->Description(),
                     name.constData());
            if (control.get() != Form().img1) {
                QVERIFY2(control->Description() ==
                             platform::AccessibleDescription(layout, control->Row()),
                         name.constData());
            } else {
                QVERIFY(control->Description().ends_with(
                    platform::AccessibleDescription(layout, control->Row())));
            }
        }
    }

    // A display's text is its text content too, which is what AT-SPI hands to
    // a screen reader.
    void displayTextIsReadableAsText() {
        QAccessibleInterface* display =
            QAccessible::queryAccessibleInterface(Native(Form().txtLDrate));
        QAccessibleTextInterface* text = display->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), 4);
        QCOMPARE(text->text(0, text->characterCount()), "32.5");
        QTest::keyClicks(Native(Form().edtL), "0");
        QCOMPARE(text->text(0, text->characterCount()), "325");
        QCOMPARE(display->text(QAccessible::Value), "325");
        QCOMPARE(display->text(QAccessible::Name), "长径比");
    }

    // Label and field point at each other; a unit label is no name of its field.
    void labelsAndFieldsAreRelated_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("unit");
        QTest::newRow("edit") << "lbl1"
                              << "edtL"
                              << "lbl11";
        QTest::newRow("preload") << "lbl5"
                                 << "edtFa0"
                                 << "lbl15";
        QTest::newRow("display") << "lbl6"
                                 << "txtLDrate" << QString();
        QTest::newRow("list") << "lbl7"
                              << "cbbPC" << QString();
        QTest::newRow("output") << "lbl10"
                                << "edtTV" << QString();
    }

    void labelsAndFieldsAreRelated() {
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, unit);
        QAccessibleInterface* labelInterface =
            QAccessible::queryAccessibleInterface(Control(Form(), label));
        QAccessibleInterface* fieldInterface =
            QAccessible::queryAccessibleInterface(Control(Form(), field));
        auto related = [](QAccessibleInterface* from, QAccessible::Relation relation) {
            QStringList names;
            for (const auto& [other, kind] : from->relations(relation)) {
                names << other->object()->objectName();
            }
            return names;
        };
        QVERIFY2(related(labelInterface, QAccessible::Labelled).contains(field),
                 qPrintable(related(labelInterface, QAccessible::Labelled).join(',')));
        const QStringList labels = related(fieldInterface, QAccessible::Label);
        QVERIFY2(labels.contains(label), qPrintable(labels.join(',')));
        if (!unit.isEmpty()) {
            QVERIFY2(!labels.contains(unit), qPrintable(labels.join(',')));
        }
    }

    // The class list is named by its label from the start, with the picked
    // class as its value and as the selected, current item of its list.
    void classListShowsItsPickToAssistiveTechnology() {
        auto* combo = Native<QComboBox>(Form().cbbPC);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo);
        QCOMPARE(accessible->childCount(), 1);
        QAccessibleInterface* list = accessible->child(0);
        QVERIFY(list != nullptr);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(accessible->indexOfChild(list), 0);
        QCOMPARE(list->parent()->object(), combo);
        auto selected = [list] {
            QStringList items;
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface* item = list->child(i);
                if (item->state().selected) {
                    items << item->text(QAccessible::Name);
                }
            }
            return items;
        };
        QCOMPARE(list->childCount(), 5);
        QCOMPARE(selected(), QStringList{"C3"});
        QCOMPARE(combo->view()->currentIndex().row(), 2);

        // A new screw: the list is refilled and nothing is picked.
        SelectAll(Native(Form().edtL));
        QTest::keyClicks(Native(Form().edtL), "1200");
        QCOMPARE(accessible->text(QAccessible::Name), "精度等级");
        QCOMPARE(accessible->text(QAccessible::Value), "");
        QVERIFY(selected().isEmpty());

        PickWithMouse(Form().cbbPC, "C5");
        QCOMPARE(accessible->text(QAccessible::Name), "精度等级");
        QCOMPARE(accessible->text(QAccessible::Value), "C5");
        QCOMPARE(selected(), QStringList{"C5"});
        QCOMPARE(combo->view()->currentIndex().data().toString(), "C5");
    }

    // The link comes after the last field in the keyboard order, shows that it
    // has the focus, and opens with Enter or Space like a click.
    void linkWorksFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void linkWorksFromTheKeyboard() {
        QFETCH(int, key);
        QWidget* last = Native(Form().edtTVK);
        QWidget* link = Native(Form().lbl17);
        const QImage unfocused = link->grab().toImage();
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());
        QTest::keyClick(last, Qt::Key_Tab);
        QTRY_VERIFY(link->hasFocus());
        QVERIFY(link->grab().toImage() != unfocused);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
        QVERIFY(accessible->state().focused);
        QVERIFY(accessible->state().focusable);
        QVERIFY(opened_.empty());
        QTest::keyClick(link, Qt::Key(key));
        QCOMPARE(opened_, std::vector<std::string>{"https://" SKARVEL_AUTHOR_URL});
        // Other keys do nothing; Tab goes on round to the first field.
        QTest::keyClick(link, Qt::Key_A);
        QCOMPARE(opened_.size(), std::size_t{1});
        QTest::keyClick(link, Qt::Key_Tab);
        QTRY_VERIFY(Native(Form().edtL)->hasFocus());
    }

    void linkIsPressableFromAssistiveTechnology() {
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Native(Form().lbl17));
        QAccessibleActionInterface* actions = link->actionInterface();
        QVERIFY(actions != nullptr);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened_.size(), std::size_t{1});
    }

    // The unit labels at 100 %: each character stands apart, a blank column
    // between the brackets and the letters, and the caption fits its box.
    void unitLabelsAreNotCramped_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("lbl11") << "lbl11";
        QTest::newRow("lbl14") << "lbl14";
        QTest::newRow("lbl15") << "lbl15";
    }

    void unitLabelsAreNotCramped() {
        QFETCH(QString, label);
        auto* widget = static_cast<QLabel*>(Control(Form(), label));
        const QImage picture = widget->grab().toImage();
        QCOMPARE(picture.size(), widget->size());
        // A column is ink when any of its pixels is much darker than the
        // background.
        const int background = qGray(picture.pixel(picture.width() - 1, picture.height() - 1));
        QString columns;
        for (int x = 0; x < picture.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < picture.height() && !ink; ++y) {
                ink = background - qGray(picture.pixel(x, y)) > 96;
            }
            columns += ink ? QLatin1Char('#') : QLatin1Char('.');
        }
        const QStringList runs = columns.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        QVERIFY2(runs.size() == widget->text().size(), qPrintable(columns));
        // Nothing is cut off at the right edge.
        QVERIFY2(!columns.endsWith(QLatin1Char('#')), qPrintable(columns));
    }

    // Qt's own texts speak the window's language: the edit fields' context
    // menu is Chinese.
    void contextMenuSpeaksChinese() {
        const std::unique_ptr<QMenu> menu(
            Native<QLineEdit>(Form().edtL)->createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                entries << action->text();
            }
        }
        const QString all = entries.join(QLatin1Char('|'));
        for (const QString& chinese :
             {QStringLiteral("撤消"), QStringLiteral("重做"), QStringLiteral("剪切"),
              QStringLiteral("复制"), QStringLiteral("粘贴"), QStringLiteral("删除"),
              QStringLiteral("全选")}) {
            QVERIFY2(all.contains(chinese), qPrintable(all));
        }
        QVERIFY2(!all.contains(QStringLiteral("Paste")), qPrintable(all));
    }

    void runShowsTheWindowAndClosingItEndsTheProgram() {
        form_.reset();
        platform::Application& application = *platform::Application::Instance();
        TForm1* Form1 = nullptr;
        application.CreateForm(Form1);
        QVERIFY(Form1 != nullptr);
        bool shown = false;
        QWidget* window = Native(*Form1);
        QTimer::singleShot(0, window, [&shown, window, Form1] {
            shown = window->isVisible();
            Form1->Close();
        });
        // Should closing not end the loop, this ends it with another status
        // instead of hanging the test.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stuck.start(10000);
        QCOMPARE(application.Run(), 0);
        QVERIFY(shown);
        QVERIFY(!window->isVisible());
    }
};

SKARVEL_WINDOW_TEST_MAIN(WindowTest)

#include "window_test.moc"
