// SPDX-License-Identifier: MIT
// The Qt backend of the platform under the window: when the events of its
// controls fire, which key presses reach the key filter, how failures reach
// the user, when a window can be opened at all, and the JPEG decoder.
#include "combo_picking.h"
#include "error_box_guard.h"
#include "native_widgets.h"

#include "calc/calc.h"
#include "platform/jpeg.h"
#include "platform/platform.h"
#include "platform/qt/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // Copying and moving are off because each object puts back what it saved; a second holder of
    // the same list would restore the variables again at a later time.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ScopedEnvironment(ScopedEnvironment&&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment&&) = delete;
    // Runs on every way out of a test, including the early return of a failing QCOMPARE. Entries
    // are restored in the order they were saved, so a name should be set once per object; the
    // first saved value is the one from before the test.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                qputenv(name.c_str(), QByteArray::fromStdString(*value));
            } else {
                qunsetenv(name.c_str());
            }
        }
    }
    // An empty value unsets the variable.
    void Set(const std::string& name, const QString& value) {
        // getenv points into the environment itself, so the old value is copied into saved_ before
        // the variable is changed. A null result is kept as nullopt, which tells a variable that
        // was not set from one set to an empty text.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value.isEmpty()) {
            qunsetenv(name.c_str());
        } else {
            qputenv(name.c_str(), value.toLocal8Bit());
        }
    }

private:
    // Name and former value; nullopt means the variable did not exist and has to be unset again.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A small window of one control, built by the platform from its layout row,
// as the calculator's controls are.
class OneControlWindow {
public:
    // The layout's control list is a view of the member row_, not of the caller's argument, so a
    // temporary row can be passed in.
    explicit OneControlWindow(const platform::ControlRow& row)
        : row_(row), layout_{{"Window", "SkarvelV1.0", 300, 200, {}, 0, {}, {}, {}}, {&row_, 1}},
          form_(layout_) {}

    platform::Form& Form() { return form_; }
    // The type asked for has to fit the kind in the row, for example platform::Edit for a row made
    // by EditRow.
    template <class C> C& Find() { return form_.Find<C>(row_.name); }

private:
    // The order of these three members matters: they are initialised as declared, layout_ takes
    // the address of row_, and form_ is built from layout_. Destruction runs the other way, so the
    // form goes before the data it was made from.
    platform::ControlRow row_;
    platform::Layout layout_;
    platform::Form form_;
};

// A control of the window at 20, 80, 100 x 21.
platform::ControlRow Row(std::string_view name, platform::ControlKind kind, std::string_view text,
                         unsigned flags) {
    // Value initialisation gives the fields not set below, such as the accessible name and
    // description, their defaults instead of leaving them indeterminate.
    platform::ControlRow row{};
    row.name = name;
    row.kind = kind;
    row.left = 20;
    row.top = 80;
    row.width = 100;
    row.height = 21;
    row.text = text;
    row.tabOrder = 0;
    row.flags = flags;
    return row;
}

// The expected texts of the edit tests are built on this start text: typing 3 at its end gives
// 41.753.
platform::ControlRow EditRow(unsigned flags = platform::kNoFlags) {
    return Row("edit", platform::ControlKind::Edit, "41.75", flags);
}

} // namespace

// The tests reach a control from two sides: through its platform face, found in the form, and
// through the Qt widget behind it, got with Native. User input goes to the widget, program actions
// go to the face. Qt Test takes the rows for a slot from the slot of the same name with _data
// added.
class PlatformTest : public QObject {
    Q_OBJECT

private:
    // Replaced for each test function and each data row, since Qt Test calls init and cleanup
    // around every one of them. Tests that provoke a message fetch it with Take, so it does not
    // count as unexpected.
    std::unique_ptr<ErrorBoxGuard> guard_;

private slots:
    void init() { guard_ = std::make_unique<ErrorBoxGuard>(); }

    // The list is read while the guard still exists, and the guard is destroyed before the check,
    // because a failing QVERIFY2 returns at once and would leave it in place.
    void cleanup() {
        const QStringList unexpected = guard_->Unexpected();
        guard_.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }

    // Each row gives a key press as Qt may report it (key code, modifiers, text) and the
    // characters it should yield. The text alone does not decide: the same key can arrive with a
    // control character, a letter or nothing.
    void typedCharacters_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed"); // empty: the key types nothing
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("digit") << int(Qt::Key_7) << none << "7"
                               << "7";
        QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7"
                                      << "7";
        QTest::newRow("shifted letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A"
                                        << "A";
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b"
                                   << "\b";
        // With no text in the event, the backspace character has to come from the key code.
        QTest::newRow("backspace without text") << int(Qt::Key_Backspace) << none << ""
                                                << "\b";
        QTest::newRow("return") << int(Qt::Key_Return) << none << "\r"
                                << "\r";
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << none << "\r"
                                      << "\r";
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b"
                                << "\x1b";
        QTest::newRow("ctrl+a") << int(Qt::Key_A) << ctrl << "\x01"
                                << "\x01";
        QTest::newRow("ctrl+c as X11 reports it") << int(Qt::Key_C) << ctrl << "\x03"
                                                  << "\x03";
        // Ctrl with a letter yields the control character, the letter's code minus 64: C is 67, so
        // the result is 3, whether the event carried "\x03" or "c".
        QTest::newRow("ctrl+c as a letter") << int(Qt::Key_C) << ctrl << "c"
                                            << "\x03";
        // Here the event has no text at all, so the result is worked out from the key: V is 86,
        // and 86 - 64 = 22, which is 0x16.
        QTest::newRow("ctrl+v") << int(Qt::Key_V) << ctrl << ""
                                << "\x16";
        QTest::newRow("ctrl+x") << int(Qt::Key_X) << ctrl << "\x18"
                                << "\x18";
        QTest::newRow("ctrl+shift+z") << int(Qt::Key_Z) << int(ctrl | Qt::ShiftModifier) << "\x1a"
                                      << "\x1a";
        // Only letters form control characters here. The text "1" must not come through either, or
        // Ctrl+1 would count as typing a digit.
        QTest::newRow("ctrl+digit") << int(Qt::Key_1) << ctrl << "1"
                                    << "";
        // AltGr can be reported as Ctrl and Alt together, so this pair must not be treated as a
        // Ctrl shortcut: the text is what the user typed.
        QTest::newRow("altgr character") << int(Qt::Key_At) << int(ctrl | Qt::AltModifier) << "@"
                                         << "@";
        // Delete carries a text in this event, yet types nothing, unlike backspace. The same holds
        // for Tab below.
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << "\x7f"
                                << "";
        QTest::newRow("left") << int(Qt::Key_Left) << none << ""
                              << "";
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t"
                             << "";
        QTest::newRow("f2") << int(Qt::Key_F2) << none << ""
                            << "";
        // One event can hold several characters; all of them are expected, in order.
        QTest::newRow("composed text") << int(Qt::Key_unknown) << none << "é1"
                                       << "é1";
        // Two UTF-16 units in the event's text, but a single code point.
        QTest::newRow("beyond the BMP") << int(Qt::Key_unknown) << none << "😀"
                                        << "😀";
    }

    void typedCharacters() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        // The event is only built, never sent: the function under test reads nothing but the
        // event, so no widget or focus is needed.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        const std::u32string got = platform::qt::TypedCharacters(event);
        // Converted back to a QString so that a failure prints both texts. The length is passed
        // along, so the conversion does not depend on a terminator.
        QCOMPARE(QString::fromUcs4(got.data(), static_cast<qsizetype>(got.size())), typed);
    }

    // The change event follows every real change of the text, from the user or
    // from the program, and nothing else.
    void editChangeEvent_data() {
        // The first word of an action chooses the branch in the test, and what follows the first
        // space is its argument.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes");
        QTest::newRow("assign other text") << "assign 12"
                                           << "12" << 1;
        QTest::newRow("assign same text") << "assign 41.75"
                                          << "41.75" << 0;
        QTest::newRow("type") << "type 3"
                              << "41.753" << 1;
        QTest::newRow("backspace") << "key backspace"
                                   << "41.7" << 1;
        // The cursor stands behind the last character, so Delete has nothing to remove and no
        // event may fire.
        QTest::newRow("delete at the end") << "key delete"
                                           << "41.75" << 0;
        QTest::newRow("cut") << "cut"
                             << "" << 1;
        QTest::newRow("paste") << "paste"
                               << "41.759" << 1;
        // Two real changes: typing 1 makes 41.751, and undoing it brings back 41.75.
        QTest::newRow("undo") << "undo"
                              << "41.75" << 2;
        QTest::newRow("input method") << "commit 8"
                                      << "41.758" << 1;
        QTest::newRow("composition only") << "compose 8"
                                          << "41.75" << 0;
    }

    void editChangeEvent() {
        QFETCH(QString, action);
        QFETCH(QString, after);
        QFETCH(int, changes);
        OneControlWindow window(EditRow());
        platform::Edit& face = window.Find<platform::Edit>();
        QLineEdit& edit = *Native<QLineEdit>(face);
        int fired = 0;
        // Attached after the window is built, so the start text set from the row is not counted.
        face.OnChange = [&fired] { ++fired; };
        // Puts the cursor at the end and drops any selection; otherwise a typed character could
        // replace the text or land in front of it.
        QTest::keyClick(&edit, Qt::Key_End);

        // "type 3" gives "3" and "assign 41.75" gives "41.75"; an action of one word, such as
        // "cut", gives an empty text.
        const QString argument = action.section(QLatin1Char(' '), 1);
        if (action.startsWith(QLatin1String("assign"))) {
            face.SetText(argument.toStdString());
        } else if (action.startsWith(QLatin1String("type"))) {
            QTest::keyClicks(&edit, argument);
        } else if (action == QLatin1String("key backspace")) {
            QTest::keyClick(&edit, Qt::Key_Backspace);
        } else if (action == QLatin1String("key delete")) {
            QTest::keyClick(&edit, Qt::Key_Delete);
        } else if (action == QLatin1String("cut")) {
            edit.selectAll();
            QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        } else if (action == QLatin1String("paste")) {
            // The clipboard is filled here, so the result does not depend on what the cut row or
            // another program left in it.
            QGuiApplication::clipboard()->setText(QStringLiteral("9"));
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        } else if (action == QLatin1String("undo")) {
            QTest::keyClicks(&edit, QStringLiteral("1"));
            QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        } else if (action.startsWith(QLatin1String("commit"))) {
            // A commit string is finished input and changes the text; the composition sent in the
            // branch below is only a preview shown at the cursor.
            QInputMethodEvent event;
            event.setCommitString(argument);
            QApplication::sendEvent(&edit, &event);
        } else if (action.startsWith(QLatin1String("compose"))) {
            QInputMethodEvent event(argument, {});
            QApplication::sendEvent(&edit, &event);
        }
        QCOMPARE(face.Text(), after.toStdString());
        QCOMPARE(fired, changes);
    }

    // Each committed character is judged after the ones before it went in.
    void inputMethodCommitIsFilteredCharacterByCharacter() {
        platform::ControlRow row = EditRow();
        row.text = "";
        OneControlWindow window(row);
        platform::Edit& face = window.Find<platform::Edit>();
        QLineEdit& edit = *Native<QLineEdit>(face);
        std::u32string seen;
        // Traced for "1x.2.": 1 goes in, x is refused, the first point goes in because the text is
        // "1", 2 goes in, and the last point is refused because the text is now "1.2". Judged
        // against the text before the commit, both points would pass.
        face.OnKeyPress = [&](char32_t& key) {
            seen.push_back(key);
            if (key == U'x' || (key == U'.' && face.Text().find('.') != std::string::npos)) {
                // Setting the key to 0 is how a handler refuses a character; the others are left
                // as they are and go in.
                key = 0;
            }
        };
        int fired = 0;
        face.OnChange = [&fired] { ++fired; };
        QInputMethodEvent event(QStringLiteral("pre"), {});
        event.setCommitString(QStringLiteral("1x.2."));
        QApplication::sendEvent(&edit, &event);
        QCOMPARE(edit.text(), "1.2");
        QCOMPARE(QString::fromStdU32String(seen), "1x.2.");
        // One change event for each accepted character (1, the point and 2), not one for the whole
        // commit.
        QCOMPARE(fired, 3);
        // The composition that came with the commit is still shown, not entered.
        QCOMPARE(edit.inputMethodQuery(Qt::ImSurroundingText).toString(), "1.2");
    }

    void readOnlyEditIsNotFiltered() {
        OneControlWindow window(EditRow(platform::kReadOnly));
        platform::Edit& face = window.Find<platform::Edit>();
        QVERIFY(face.ReadOnly());
        bool asked = false;
        // The key filter must not even be asked, since a handler with side effects would otherwise
        // run for a key that can't change anything.
        face.OnKeyPress = [&asked](char32_t&) { asked = true; };
        QTest::keyClick(Native(face), Qt::Key_5);
        QVERIFY(!asked);
        QCOMPARE(face.Text(), "41.75");
    }

    // A failing handler is shown once; the event loop and the widget go on.
    void failingHandlersAreReportedOnce() {
        platform::ControlRow row = EditRow();
        row.text = "";
        OneControlWindow window(row);
        platform::Edit& face = window.Find<platform::Edit>();
        QLineEdit& edit = *Native<QLineEdit>(face);
        // Fails before the character goes in, so the 9 is dropped: typing "19" leaves "1".
        face.OnKeyPress = [](char32_t& key) {
            if (key == U'9') {
                throw std::runtime_error("refused 9");
            }
        };
        // Fails after the text has changed, so the 3 stays and the next key still works: "1"
        // becomes "13", the message is shown, and then 4 makes "134".
        face.OnChange = [&face] {
            if (face.Text() == "13") {
                throw std::invalid_argument("thirteen");
            }
        };
        QTest::keyClicks(&edit, QStringLiteral("19"));
        QCOMPARE(edit.text(), "1");
        // The presented text has a full stop added to what the exception says. Take also removes
        // the boxes it returns, which is why each comparison lists only the newest one.
        QCOMPARE(guard_->Take(), (std::vector<ErrorBox>{{"SkarvelV1.0", "refused 9."}}));
        QTest::keyClicks(&edit, QStringLiteral("34"));
        QCOMPARE(edit.text(), "134");
        QCOMPARE(guard_->Take(), (std::vector<ErrorBox>{{"SkarvelV1.0", "thirteen."}}));
        // The whole message, also past a NUL byte of a pasted text.
        platform::Dispatch([] { throw skarvel::ConversionError(std::string_view("1\0x", 3)); });
        // sizeof counts the literal's closing NUL, hence the minus 1 below; passing a length to
        // fromUtf8 keeps the NUL in the middle.
        static constexpr char kPastedNul[] = "'1\0x' is not a valid floating point value.";
        QCOMPARE(guard_->Take(),
                 (std::vector<ErrorBox>{
                     {"SkarvelV1.0", QString::fromUtf8(kPastedNul, sizeof(kPastedNul) - 1)}}));
        // A thrown value that is not a std::exception has no message to show, so a fixed text
        // stands in for it.
        platform::Dispatch([] { throw 42; });
        QCOMPARE(guard_->Take(), (std::vector<ErrorBox>{{"SkarvelV1.0", "Unknown exception."}}));
    }

    // The real box: modal, titled with the application title, an error icon and
    // one OK button.
    void errorBoxIsAModalBoxWithOneOkButton() {
        // This test opens a real modal box and closes it itself, so the guard's watchdog is paused
        // first.
        guard_->PauseWatchdog();
        // The window's row brings Qt's translation along.
        const platform::Layout windowOnly{Form1Layout().window, {}};
        const platform::Form window(windowOnly);
        platform::Application& application = *platform::Application::Instance();
        // With an empty presenter the platform shows its own box. The former presenter, the
        // guard's recording one, is kept so that it can be put back.
        const platform::ErrorPresenter recording = application.SetErrorPresenter({});
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        QString okText;
        bool modal = false;
        // Queued before Dispatch, which returns only once the box is closed: the timer fires
        // inside the box's own event loop. The lambda only collects values, because a failing
        // QCOMPARE in it would return from the lambda and leave the box open.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no message box active the variables keep their start values, and the
            // comparisons after Dispatch fail.
            if (box == nullptr) {
                return;
            }
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            modal = box->isModal();
            for (QAbstractButton* button : box->buttons()) {
                buttons << QString::number(box->standardButton(button));
            }
            okText = box->button(QMessageBox::Ok)->text();
            // Comes last because the click closes the box; everything is read while it is still
            // shown.
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        platform::Dispatch([] { throw std::overflow_error("Floating point overflow"); });
        // Put back before the first comparison: a failing QCOMPARE returns at once, and later
        // tests would then open real boxes.
        application.SetErrorPresenter(recording);
        QCOMPARE(title, "SkarvelV1.0");
        QCOMPARE(text, "Floating point overflow.");
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(modal);
        QCOMPARE(buttons, QStringList{QString::number(QMessageBox::Ok)});
        // Qt's own button text in the window's language.
        QVERIFY2(okText.contains(QStringLiteral("确定")), qPrintable(okText));
    }

    // A message too long for the screen: the box fits the screen, its shown
    // text is broken into lines that fit the box (inside words too), with the
    // middle left out ("…") when the lines would not fit; a screen reader
    // gets the whole message.
    void longMessagesFitTheScreen_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << "Floating point overflow" << false;
        // No space to break at, so the lines have to be broken inside the one word; the text is
        // also too long to be shown whole.
        QTest::newRow("pasted digits") << QString(3000, QLatin1Char('7')) << true;
        // 60 times 5 characters less the trimmed last space makes 299, too long for one line but
        // short enough to be shown in full.
        QTest::newRow("one long line of words")
            << QStringLiteral("word ").repeated(60).trimmed() << false;
        QTest::newRow("pasted Chinese") << QStringLiteral("长").repeated(3000) << true;
        QString lines;
        // Short lines, but 300 of them: here the height of the screen is the limit, not the width.
        for (int i = 0; i < 300; ++i) {
            lines += QStringLiteral("line %1\n").arg(i);
        }
        QTest::newRow("many lines") << lines << true;
    }

    void longMessagesFitTheScreen() {
        QFETCH(QString, message);
        QFETCH(bool, elided);
        const std::string thrown = message.toStdString();
        // The text the program makes of the failure, as any presenter gets it.
        platform::Dispatch([&thrown] { throw std::runtime_error(thrown); });
        // The first Dispatch still goes to the recording presenter and yields the full text,
        // including the full stop that may be added. The box is compared with this rather than
        // with the thrown message.
        const std::vector<ErrorBox> recorded = guard_->Take();
        QCOMPARE(recorded.size(), std::size_t{1});
        const QString whole = recorded.front().text;

        guard_->PauseWatchdog();
        platform::Application& application = *platform::Application::Instance();
        // From here the platform shows its real box; the same failure is thrown a second time to
        // open it.
        const platform::ErrorPresenter recording = application.SetErrorPresenter({});
        QSize boxSize;
        QRect available;
        QString shown;
        QString description;
        QString labelName;
        QStringList clipped;
        // As the box blocks Dispatch, its sizes and texts are gathered from a timer that fires
        // while it is open, and are checked after it has closed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            // The frame geometry includes the title bar and borders, which must fit on the screen
            // too.
            boxSize = box->frameGeometry().size();
            available = box->screen()->availableGeometry();
            shown = box->text();
            description =
                QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
            // The object name Qt gives to the text label inside a QMessageBox.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            labelName = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            const QFontMetrics metrics(label->font());
            // Measured with the label's own font: a line wider than the label's contents would be
            // cut off at the edge.
            for (const QString& line : shown.split(QLatin1Char('\n'))) {
                if (metrics.horizontalAdvance(line) > label->contentsRect().width()) {
                    clipped << line;
                }
            }
            box->done(QMessageBox::Ok);
        });
        platform::Dispatch([&thrown] { throw std::runtime_error(thrown); });
        application.SetErrorPresenter(recording);

        QVERIFY(!shown.isEmpty());
        QVERIFY2(boxSize.width() <= available.width() && boxSize.height() <= available.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(boxSize.width()).arg(boxSize.height())));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        QCOMPARE(shown.contains(QStringLiteral("\u2026")), elided);
        // Only texts shown whole can be put together again. Their breaks replace spaces, so
        // joining the lines with spaces must give the full message.
        if (!elided) {
            QCOMPARE(shown.split(QLatin1Char('\n')).join(QLatin1Char(' ')), whole);
        }
        QCOMPARE(description, whole);
        QCOMPARE(labelName, whole);
    }

    // Changes made by the program fire nothing, while a pick by the user fires even if the item
    // was already selected. The key at the last item moves nothing and so fires nothing.
    void comboBoxChangeEvent_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("changes");
        // Filling an empty list selects its first item without an event.
        QTest::newRow("program fills") << "fill" << 0 << 0;
        QTest::newRow("program selects") << "select 2" << 2 << 0;
        QTest::newRow("program deselects") << "select -1" << -1 << 0;
        QTest::newRow("program empties") << "clear" << -1 << 0;
        QTest::newRow("user picks with the mouse") << "pick 3" << 3 << 1;
        QTest::newRow("user picks the selected item again") << "pick 1" << 1 << 1;
        QTest::newRow("user steps down with the keyboard") << "key down" << 2 << 1;
        QTest::newRow("keyboard at the last item") << "last down" << 4 << 0;
    }

    void comboBoxChangeEvent() {
        QFETCH(QString, action);
        QFETCH(int, selected);
        QFETCH(int, changes);
        // A list inside a window, as the calculator has it.
        OneControlWindow window(
            Row("list", platform::ControlKind::ComboBox, "", platform::kDropDownList));
        platform::ComboBox& combo = window.Find<platform::ComboBox>();
        auto* list = Native<QComboBox>(combo);
        int fired = 0;
        // Attached before the items are added, so that an event fired by the filling would be
        // counted.
        combo.OnChange = [&fired] { ++fired; };
        for (const char* item : {"C0", "C1", "C3", "C5", "C7"}) {
            combo.AddItem(item);
        }
        // The mouse pick needs a window that is really on the screen, since it works on the list
        // that drops down.
        window.Form().Show();
        QVERIFY(QTest::qWaitForWindowExposed(Native(window.Form())));
        // All rows but "fill" start from item 1, so "key down" ends at 2 and "pick 1" picks the
        // item that is already selected.
        if (action != QLatin1String("fill")) {
            combo.SetItemIndex(1);
        }
        // "select -1" gives -1. Words that are no number, as in "key down", give 0, which those
        // branches don't use.
        const int argument = action.section(QLatin1Char(' '), 1).toInt();
        if (action.startsWith(QLatin1String("select"))) {
            combo.SetItemIndex(argument);
        } else if (action == QLatin1String("clear")) {
            combo.Clear();
        } else if (action.startsWith(QLatin1String("pick"))) {
            PickWithMouse(list, argument);
        } else if (action == QLatin1String("key down")) {
            QTest::keyClick(list, Qt::Key_Down);
        } else if (action == QLatin1String("last down")) {
            // Moves to the last of the five items by program, which fires nothing; the key then
            // has nowhere to go.
            combo.SetItemIndex(4);
            QTest::keyClick(list, Qt::Key_Down);
        }
        QCOMPARE(combo.ItemIndex(), selected);
        QCOMPARE(fired, changes);
    }

    // The three variables and the argument are the input; an empty text means not set or not
    // given.
    void displayAvailability_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("argument"); // "-platform <argument>"
        QTest::addColumn<bool>("available");
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << ""
                                     << "" << false;
        QTest::newRow("X11 display") << ""
                                     << ":0"
                                     << ""
                                     << "" << true;
        QTest::newRow("Wayland display") << ""
                                         << ""
                                         << "wayland-0"
                                         << "" << true;
        // The platform chosen by name needs its own kind of display: a Wayland display is no help
        // to xcb, and the next row shows the reverse.
        QTest::newRow("xcb without display") << "xcb"
                                             << ""
                                             << "wayland-0"
                                             << "" << false;
        QTest::newRow("wayland without display") << "wayland"
                                                 << ":0"
                                                 << ""
                                                 << "" << false;
        // One usable entry is enough: wayland has no display here, but xcb has :0.
        QTest::newRow("fallback list") << "wayland;xcb"
                                       << ":0"
                                       << ""
                                       << "" << true;
        QTest::newRow("offscreen") << "offscreen"
                                   << ""
                                   << ""
                                   << "" << true;
        // What follows the colon are options of the plugin, so this is still xcb and still needs a
        // display.
        QTest::newRow("plugin options") << "xcb:nograb"
                                        << ""
                                        << ""
                                        << "" << false;
        // The command line goes before the variable: offscreen would work, but xcb is asked for
        // and has no display.
        QTest::newRow("argument wins") << "offscreen"
                                       << ""
                                       << ""
                                       << "xcb" << false;
        QTest::newRow("argument offscreen") << ""
                                            << ""
                                            << ""
                                            << "offscreen" << true;
    }

    void displayAvailability() {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, argument);
        QFETCH(bool, available);
        // Puts the variables back when the function returns, so the rows do not affect each other
        // or later tests.
        ScopedEnvironment environment;
        environment.Set("QT_QPA_PLATFORM", platform);
        environment.Set("DISPLAY", display);
        environment.Set("WAYLAND_DISPLAY", wayland);
        // Has to live as long as argv, which holds a pointer into its data.
        const QByteArray value = argument.toLocal8Bit();
        std::vector<const char*> argv = {"skarvel"};
        if (!argument.isEmpty()) {
            argv.push_back("-platform");
            argv.push_back(value.constData());
        }
        // The count is 1, or 3 with the -platform argument. An empty result means a window can be
        // opened; otherwise it holds the reason.
        const std::optional<std::string> reason =
            platform::DisplayUnavailableReason(static_cast<int>(argv.size()), argv.data());
        QCOMPARE(!reason.has_value(), available);
        if (reason) {
            // The reason has to be a single line.
            QVERIFY(reason->find('\n') == std::string::npos);
        }
    }

    void editPanelLooksAsTheStyleDrawsIt_data() {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qreal>("ratio");
        // 1.5 puts the panel between device pixels, where it is drawn directly.
        for (const qreal ratio : {1.0, 2.0, 3.0, 1.5}) {
            const QByteArray at = " at " + QByteArray::number(ratio);
            // The flags are converted to unsigned because Qt Test demands exactly the type the
            // column was declared with.
            QTest::newRow("typed into" + at)
                << unsigned{platform::kNoFlags} << true << true << ratio;
            QTest::newRow("left" + at) << unsigned{platform::kNoFlags} << false << true << ratio;
            QTest::newRow("read-only" + at)
                << unsigned{platform::kReadOnly} << false << true << ratio;
            QTest::newRow("read-only, focused" + at)
                << unsigned{platform::kReadOnly} << true << true << ratio;
            QTest::newRow("disabled" + at)
                << unsigned{platform::kNoFlags} << false << false << ratio;
        }
    }

    // An edit's frame comes from a pixmap drawn once per size and state: the
    // window is the same, pixel for pixel, as with the frame drawn each time,
    // also when it is painted again from that pixmap.
    void editPanelLooksAsTheStyleDrawsIt() {
        QFETCH(unsigned, flags);
        QFETCH(bool, focused);
        QFETCH(bool, enabled);
        QFETCH(qreal, ratio);
        OneControlWindow window(EditRow(flags));
        QWidget* form = Native(window.Form());
        QWidget* edit = Native(window.Find<platform::Edit>());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // A widget has the focus only in an active window, so the test waits for that before
        // setting it.
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        if (focused) {
            edit->setFocus();
        } else {
            // The edit is the only control and may have got the focus when the window was shown,
            // so it is moved away explicitly.
            form->setFocus();
        }
        edit->setEnabled(enabled);
        QCOMPARE(edit->hasFocus(), focused);
        // Makes sure the comparison means something: if the edit already used the application's
        // style, all three images would come from the same drawing code.
        QVERIFY2(edit->style() != QApplication::style(), "the edit draws its frame itself");
        // The image is ratio times the window's size in device pixels, and its ratio makes the
        // painter scale to match. The transparent fill gives each rendering the same start, so
        // differences come from the widgets alone.
        const auto render = [&] {
            QImage image(form->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            form->render(&image);
            return image;
        };
        const QImage first = render();
        const QImage again = render();
        // Without a style of its own the edit falls back to the application's, which draws the
        // frame directly; this gives the reference image.
        edit->setStyle(nullptr);
        QCOMPARE(edit->style(), QApplication::style());
        const QImage direct = render();
        QVERIFY(first == direct);
        QVERIFY(again == direct);
    }

    // The box covers x from 20 to 219 and y from 80 to 179. So column 218 is the one inside the
    // outermost right column, and row 179 is the lowest.
    void groupBoxRepaintsWhatItIsAskedTo_data() {
        QTest::addColumn<QRect>("area");
        // The box lies at 20, 80, 200 x 100 in the window; its frame starts
        // half a line of text below its top.
        QTest::newRow("inside, as under a label") << QRect(60, 130, 80, 20);
        // Covers x from 10 to 49, so it begins in the window outside the box and crosses its left
        // edge.
        QTest::newRow("across the left lines") << QRect(10, 130, 40, 20);
        QTest::newRow("the inner right line only") << QRect(218, 150, 1, 1);
        QTest::newRow("the outer bottom line only") << QRect(100, 179, 1, 1);
        QTest::newRow("the title only") << QRect(34, 82, 10, 6);
        QTest::newRow("the whole window") << QRect(0, 0, 300, 200);
    }

    // A repaint of part of a group box -- a label in it changing its text --
    // leaves it as a whole repaint does: its frame and title are there
    // wherever the repaint reaches them.
    void groupBoxRepaintsWhatItIsAskedTo() {
        QFETCH(QRect, area);
        platform::ControlRow row =
            Row("box", platform::ControlKind::GroupBox, "Preload", platform::kNoFlags);
        row.width = 200;
        row.height = 100;
        OneControlWindow window(row);
        QWidget* form = Native(window.Form());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QImage whole(form->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        form->render(&whole);
        // Starts as a copy of the full picture, so whatever differs at the end comes from the
        // repaint of the area.
        QImage part = whole;
        {
            // Magenta marks the area: a pixel the repaint misses stays magenta and fails the
            // comparison. The inner block ends the painter before the image is rendered into
            // again.
            QPainter painter(&part);
            painter.fillRect(area, Qt::magenta);
        }
        // render places the top left of the region at the given offset, so the area's own corner
        // is passed to put the pixels back where they belong; without it they would land at 0, 0.
        form->render(&part, area.topLeft(), QRegion(area));
        QCOMPARE(part, whole);
    }

    // A picture reads as a graphic with the name and the description (its
    // content as text) of its row.
    void pictureCarriesTheNameAndDescriptionOfItsRow() {
        const auto& rows = Form1Layout().controls;
        // A copy of the program's own row for img1, so the layout stays unchanged when the texts
        // are replaced below. The result of the search is used directly: a row of that name has to
        // exist.
        platform::ControlRow row =
            *std::find_if(rows.begin(), rows.end(),
                          [](const platform::ControlRow& r) { return r.name == "img1"; });
        // Distinct texts with non-ASCII characters and a line break, to show that they come from
        // the row and arrive unaltered.
        row.accessibleName = "容许值表";
        row.accessibleDescription = "C0 C1 C3\n±30% ±40% -";
        OneControlWindow window(row);
        QAccessibleInterface* picture =
            QAccessible::queryAccessibleInterface(Native(window.Find<platform::Picture>()));
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), "容许值表");
        QCOMPARE(picture->text(QAccessible::Description), "C0 C1 C3\n±30% ±40% -");
    }

    void brokenJpegIsAClearError_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a JPEG") << QByteArray("GIF89a not a jpeg at all");
        // The length is given because the data has a zero byte in it, where a plain C string would
        // end after 4 bytes. The segment announces 16 bytes (0x0010, counting the length itself),
        // but only 6 follow the marker.
        QTest::newRow("truncated header") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    }

    void brokenJpegIsAClearError() {
        QFETCH(QByteArray, data);
        try {
            std::vector<unsigned char> pixels;
            platform::backend::DecodeJpeg(
                {reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<std::size_t>(data.size())},
                [&pixels](int width, int height) {
                    // Widened before multiplying, so that a large size in a picture's header can't
                    // overflow int. Each pixel takes 4 bytes, hence width * 4 for a row.
                    pixels.resize(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height) * 4);
                    return platform::backend::PixelBuffer{pixels.data(), width * 4};
                });
            // Reached only if the decoder did not throw.
            QFAIL("decoded a broken JPEG");
        } catch (const std::runtime_error& e) {
            // Only the start of the message is fixed; what follows may depend on what is wrong
            // with the data. On a failure the full message is printed.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("cannot decode the JPEG picture"),
                     e.what());
        }
    }
};

SKARVEL_WINDOW_TEST_MAIN(PlatformTest)

#include "platform_test.moc"
