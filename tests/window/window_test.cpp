// The calculator window driven as a user drives it: simulated keys and mouse
// on the real widgets, under the offscreen platform.
#include "Unit1.h"

#include "combo_picking.h"
#include "error_box_guard.h"
#include "platform/url.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Everything the window shows besides its five inputs.
struct WindowTexts {
    // Each string holds the text exactly as the window shows it, unit included, so a comparison
    // also checks rounding and format. A blanked display holds kNone, not an empty string.
    QString ratio;
    QString rate;
    QString torque;
    QString rangeNm;
    QString rangeKgfcm;
    QStringList classes;
    // Index into classes. The default of -1 is what the combo box reports when nothing is picked
    // or the list is empty.
    int selected = -1;
    // Compares member by member, the order of the classes included. QCOMPARE needs it for this
    // type.
    friend bool operator==(const WindowTexts&, const WindowTexts&) = default;
};

// QCOMPARE finds this overload by argument-dependent lookup, prints its result when a comparison
// fails and frees it with delete[], hence qstrdup. The first arg() call replaces %1 to %6 in one
// pass, so the percent sign in a rate such as "±30%" is not taken for a marker; the second fills
// the one left, %7.
char* toString(const WindowTexts& d) {
    return qstrdup(QStringLiteral("ratio=%1 rate=%2 torque=%3 N.m=%4 Kgf.cm=%5 classes=[%6] "
                                  "selected=%7")
                       .arg(d.ratio, d.rate, d.torque, d.rangeNm, d.rangeKgfcm,
                            d.classes.join(QLatin1Char(' ')))
                       .arg(d.selected)
                       .toUtf8()
                       .constData());
}

} // namespace

// Lets the type travel in a QVariant, which addColumn and QFETCH need in the emptyingAnInput test.
// The macro specialises a Qt template and so must stand at global scope, which is why the unnamed
// namespace is closed here and opened again below.
Q_DECLARE_METATYPE(WindowTexts)

namespace {

// A snapshot by value: it does not follow later changes, so a test can copy one, alter a field and
// compare it with a new snapshot.
WindowTexts Shown(const TForm1& form) {
    WindowTexts d;
    d.ratio = form.txtLDrate->text();
    d.rate = form.txtTVrate->text();
    d.torque = form.edtST->text();
    d.rangeNm = form.edtTV->text();
    d.rangeKgfcm = form.edtTVK->text();
    for (int i = 0; i < form.cbbPC->count(); ++i) {
        d.classes << form.cbbPC->itemText(i);
    }
    d.selected = form.cbbPC->currentIndex();
    return d;
}

// These constants are initialised in the order they are written, and kStartUp copies kAllClasses,
// so kAllClasses has to stay above it.
const QString kNone = QStringLiteral("----");
const QStringList kAllClasses = {"C0", "C1", "C3", "C5", "C7"};
// The figures for 1300 mm length and 40 mm diameter: 1300 / 40 = 32.5. Class index 2 is C3 with
// ±30%, so a torque of about 864.6 N.mm spans 605 to 1124 N.mm, shown as 0.61~1.12 N.m and, at
// 98.07 N.mm to the Kgf.cm, as 6.17~11.46.
const WindowTexts kStartUp = {"32.5",      "±30%", "865 N.mm", "0.61~1.12 N.m", "6.17~11.46 Kgf.cm",
                              kAllClasses, 2};

// Selects the whole text with the keyboard (Ctrl+A is one of the filtered keys).
void SelectAll(QWidget* edit) {
    // Going to the end first makes the selection cover the text wherever the caret was; Shift+Home
    // then extends it back to the start.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
}

// Uses the real shortcut instead of setText, so the text passes the field's own key handling. It
// replaces the selection or goes in at the caret, and it is how letters get into a field that
// refuses them when typed. The clipboard keeps the text afterwards.
void Paste(QWidget* edit, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Searches the whole tree below the form, so controls inside the group boxes are found too. An
// unknown name aborts the run, which is why callers use the result without a null check.
QWidget* Control(TForm1& form, const QString& name) {
    auto* widget = form.findChild<QWidget*>(name);
    if (widget == nullptr) {
        qFatal("no control %s", qPrintable(name));
    }
    return widget;
}

} // namespace

// Qt Test calls the private slots by itself, with init() before and cleanup() after each test
// function and each data row, so each case starts with a new window. A slot named like a test plus
// "_data" supplies that test's rows.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // Declared before form_ so that, should the members be destroyed without cleanup(), the window
    // still goes first and the guard after it.
    std::unique_ptr<ErrorBoxGuard> guard_;
    std::unique_ptr<TForm1> form_;
    // The addresses handed to the opener, in order. The opener installed in init() writes here
    // through the captured this pointer.
    std::vector<QUrl> opened_;

    // Valid only while form_ holds a window, that is from init() until cleanup() or a test's own
    // reset of form_.
    TForm1& Form() { return *form_; }

private slots:
    void init() {
        // In place before the window is built, so that the guard already exists while the
        // constructor and the first calculation run.
        guard_ = std::make_unique<ErrorBoxGuard>();
        opened_.clear();
        // Records the address in place of opening a browser and reports success. It captures this,
        // so cleanup() has to take it out again.
        platform::SetUrlOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
        form_ = std::make_unique<TForm1>();
        form_->show();
        // Simulated mouse and keyboard input needs a window that is really on screen. If this
        // fails, Qt Test skips the test function but still runs cleanup().
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() {
        // The window goes first, while the guard and the opener are still there for whatever its
        // destruction sets off.
        form_.reset();
        platform::SetUrlOpener({});
        // Collected before the guard is destroyed and checked only after that: QVERIFY2 returns
        // from the function on failure, and an earlier check would leave the guard installed for
        // the next test.
        const QStringList unexpected = guard_->Unexpected();
        guard_.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }

    void startUpShowsTheDefaultScrew() {
        QCOMPARE(Form().edtL->text(), "1300");
        QCOMPARE(Form().edtD->text(), "40");
        QCOMPARE(Form().edtBCD->text(), "41.75");
        QCOMPARE(Form().edtPh->text(), "10");
        QCOMPARE(Form().edtFa0->text(), "3000");
        QCOMPARE(Shown(Form()), kStartUp);
        QCOMPARE(Form().cbbPC->currentText(), "C3");
        QCOMPARE(VariationRate, 0.30);
        // The display rounds to "865 N.mm"; the global keeps the unrounded value of about 864.595,
        // so a range is checked here.
        QVERIFY(StandardTorque > 864.59 && StandardTorque < 864.60);
    }

    void windowIsAFixedToolWindowCentredOnTheDesktop() {
        TForm1& form = Form();
        QCOMPARE(form.objectName(), "Form1");
        QCOMPARE(form.windowTitle(), "SkarvelV1.0");
        QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
        QCOMPARE(form.size(), QSize(892, 335));
        QCOMPARE(form.minimumSize(), QSize(892, 335));
        // Minimum, maximum and current size being equal is what stops the user from resizing the
        // window.
        QCOMPARE(form.maximumSize(), QSize(892, 335));
        const Qt::WindowFlags flags = form.windowFlags();
        // The window type shares one value with the hint bits, so it is masked out before the
        // comparison.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The available geometry leaves out task bars and docks, so this is the centre of the
        // usable desktop.
        const QPoint centre = form.screen()->availableGeometry().center();
        // Within the frame's border: where the frame size is only known after
        // showing, the client area is what gets centred.
        const QRect frame = form.frameGeometry();
        // Half of what the frame adds, plus one pixel for integer rounding. A frame 900 wide
        // around the 892 pixel client area allows 900 - 892 = 8, halved to 4, plus 1: 5 pixels.
        // Without a frame, 1 pixel remains.
        const int slackX = (frame.width() - form.width()) / 2 + 1;
        const int slackY = (frame.height() - form.height()) / 2 + 1;
        QVERIFY(qAbs(frame.center().x() - centre.x()) <= slackX);
        QVERIFY(qAbs(frame.center().y() - centre.y()) <= slackY);
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        // The layout's fonts, with an installed stand-in in front where the
        // system lacks them; the Chinese captions get a face that has Chinese.
        QVERIFY(form.font().families().contains("MS Sans Serif"));
        QCOMPARE(form.font().pointSize(), 8);
        QVERIFY(form.lbl1->font().families().contains("MS Sans Serif"));
        // QFontInfo reports the face the system really matched, while font().family() would only
        // repeat the one asked for.
        const QString captionFace = QFontInfo(form.lbl1->font()).family();
        QVERIFY2(
            QFontDatabase::writingSystems(captionFace).contains(QFontDatabase::SimplifiedChinese),
            qPrintable(captionFace));
        QVERIFY(form.lbl17->font().families().contains("Arial"));
        QCOMPARE(form.lbl17->font().pointSize(), 8);
        QVERIFY(form.lbl17->font().underline());
        QVERIFY(!form.cbbPC->isEditable());
        for (QWidget* output :
             {static_cast<QWidget*>(form.edtST), static_cast<QWidget*>(form.edtTV),
              static_cast<QWidget*>(form.edtTVK)}) {
            QVERIFY(static_cast<QLineEdit*>(output)->isReadOnly());
        }
        QCOMPARE(form.txtLDrate->frameStyle(), QFrame::Panel | QFrame::Sunken);
        // The same size as the control's geometry in layout_data(), so the drawing is shown
        // unscaled.
        QCOMPARE(form.img1->pixmap().size(), QSize(626, 299));

        // Keyboard order through the window.
        const QStringList expectedOrder = {"edtL",  "edtD",  "edtBCD", "edtPh", "edtFa0",
                                           "cbbPC", "edtST", "edtTV",  "edtTVK"};
        // The focus chain is a ring that also holds widgets Tab does not stop at, such as labels.
        // Those are filtered out by focus policy, and the walk ends on coming back to edtL; the
        // do-while is needed because it also starts there. The read-only outputs are part of the
        // order.
        QStringList order;
        QWidget* widget = form.edtL;
        do {
            if (widget->focusPolicy() & Qt::TabFocus) {
                order << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != form.edtL);
        QCOMPARE(order, expectedOrder);
    }

    void layout_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // The row name doubles as the control's object name: layout() looks the control up by its
        // data tag. The geometry is relative to the named parent, so controls in a group box count
        // from that box.
        const auto row = [](const char* name, const char* parent, QRect geometry,
                            const QString& text) {
            QTest::newRow(name) << QString::fromLatin1(parent) << geometry << text;
        };
        row("img1", "Form1", {256, 13, 626, 299}, "");
        row("lbl16", "Form1", {702, 316, 180, 13}, "参考：THK综合产品目录514C");
        row("lbl17", "Form1", {256, 315, 115, 14}, SKARVEL_AUTHOR_URL);
        row("grp1", "Form1", {8, 8, 240, 210}, "输入区：");
        row("lbl1", "grp1", {13, 24, 90, 13}, "螺纹部长度：");
        row("lbl2", "grp1", {13, 46, 90, 13}, "丝杠轴外径：");
        row("lbl3", "grp1", {13, 69, 90, 13}, "钢球中心直径：");
        row("lbl4", "grp1", {13, 91, 90, 13}, "导程：");
        row("lbl5", "grp1", {13, 114, 90, 13}, "预压负荷：");
        row("lbl6", "grp1", {13, 136, 90, 13}, "长径比：");
        row("lbl7", "grp1", {13, 159, 90, 13}, "精度等级：");
        row("lbl8", "grp1", {13, 181, 90, 13}, "扭矩变动率：");
        row("lbl11", "grp1", {208, 24, 22, 13}, "[mm]");
        row("lbl12", "grp1", {208, 48, 22, 13}, "[mm]");
        row("lbl13", "grp1", {208, 71, 22, 13}, "[mm]");
        row("lbl14", "grp1", {208, 94, 22, 13}, "[mm]");
        row("lbl15", "grp1", {208, 118, 14, 13}, "[N]");
        row("edtL", "grp1", {105, 20, 100, 21}, "1300");
        row("edtD", "grp1", {105, 43, 100, 21}, "40");
        row("edtBCD", "grp1", {105, 67, 100, 21}, "41.75");
        row("edtPh", "grp1", {105, 90, 100, 21}, "10");
        row("edtFa0", "grp1", {105, 113, 100, 21}, "3000");
        row("txtLDrate", "grp1", {105, 136, 100, 17}, "32.5");
        row("cbbPC", "grp1", {105, 156, 100, 21}, "C3");
        row("txtTVrate", "grp1", {105, 179, 100, 17}, "±30%");
        row("grp2", "Form1", {8, 228, 240, 100}, "输出区：");
        row("lbl9", "grp2", {13, 24, 90, 13}, "标准扭矩：");
        row("lbl10", "grp2", {13, 46, 90, 13}, "扭矩变动值：");
        row("edtST", "grp2", {105, 20, 120, 21}, "865 N.mm");
        row("edtTV", "grp2", {105, 43, 120, 21}, "0.61~1.12 N.m");
        row("edtTVK", "grp2", {105, 66, 120, 21}, "6.17~11.46 Kgf.cm");
    }

    void layout() {
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QWidget* control = Control(Form(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), geometry);
        // Stays empty for a control of none of the kinds below. A null and an empty QString
        // compare equal, so this matches the "" in the table.
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            shown = label->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            shown = edit->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            shown = group->title();
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            shown = combo->currentText();
        }
        QCOMPARE(shown, text);
    }

    // Every intermediate text of an edit recomputes; the empty one blanks.
    void preloadReplacedKeyByKeyThenC5Picked() {
        TForm1& form = Form();
        // One key press, the preload text it leaves and the whole display that must follow from
        // it.
        struct Step {
            Qt::Key key;
            const char* preload;
            WindowTexts shown;
        };
        const QStringList none;
        // The torque follows the preload linearly, about 0.288 N.mm for each N: 300 gives 86.46,
        // shown as 86; 3 gives 0.86, shown as 1; 1 gives 0.29, shown as 0. The ratio does not
        // depend on the preload and stays. The class list is empty at the small preloads and
        // returns at 1000 without C7 and with nothing picked, so rate and ranges stay blank.
        const std::vector<Step> steps = {
            {Qt::Key_Backspace, "300", {"32.5", kNone, "86 N.mm", kNone, kNone, none, -1}},
            {Qt::Key_Backspace, "30", {"32.5", kNone, "9 N.mm", kNone, kNone, none, -1}},
            {Qt::Key_Backspace, "3", {"32.5", kNone, "1 N.mm", kNone, kNone, none, -1}},
            {Qt::Key_Backspace, "", {"32.5", kNone, kNone, kNone, kNone, none, -1}},
            {Qt::Key_1, "1", {"32.5", kNone, "0 N.mm", kNone, kNone, none, -1}},
            {Qt::Key_0, "10", {"32.5", kNone, "3 N.mm", kNone, kNone, none, -1}},
            {Qt::Key_0, "100", {"32.5", kNone, "29 N.mm", kNone, kNone, none, -1}},
            {Qt::Key_0,
             "1000",
             {"32.5", kNone, "288 N.mm", kNone, kNone, {"C0", "C1", "C3", "C5"}, -1}},
        };
        // Backspace removes the character before the caret, so the caret has to be at the end for
        // the digits to go from the right.
        QTest::keyClick(form.edtFa0, Qt::Key_End);
        for (const Step& step : steps) {
            QTest::keyClick(form.edtFa0, step.key);
            QCOMPARE(form.edtFa0->text(), QString::fromLatin1(step.preload));
            QCOMPARE(Shown(form), step.shown);
        }
        QVERIFY(StandardTorque > 288.19 && StandardTorque < 288.21);

        // C5 allows ±50%: 288.2 N.mm gives 144.1 to 432.3, shown as 0.14~0.43 N.m and 1.47~4.41
        // Kgf.cm. Its index is 3 in the four-entry list.
        PickWithMouse(form.cbbPC, "C5");
        QCOMPARE(Shown(form), (WindowTexts{"32.5",
                                           "±50%",
                                           "288 N.mm",
                                           "0.14~0.43 N.m",
                                           "1.47~4.41 Kgf.cm",
                                           {"C0", "C1", "C3", "C5"},
                                           3}));
        QCOMPARE(VariationRate, 0.50);
    }

    void emptyingAnInput_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<WindowTexts>("shown");
        // The ratio group blanks the ratio and keeps the torque...
        QTest::newRow("edtD") << "edtD"
                              << WindowTexts{kNone, kNone, "865 N.mm", kNone, kNone, {}, -1};
        // ...the torque group blanks the torque and keeps the ratio.
        QTest::newRow("edtBCD") << "edtBCD"
                                << WindowTexts{"32.5", kNone, kNone, kNone, kNone, {}, -1};
    }

    void emptyingAnInput() {
        QFETCH(QString, field);
        QFETCH(WindowTexts, shown);
        QWidget* edit = Control(Form(), field);
        SelectAll(edit);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(static_cast<QLineEdit*>(edit)->text(), "");
        QCOMPARE(Shown(Form()), shown);
        // Blanking the torque display leaves the global at the last computed value, which the
        // edtBCD row shows.
        QVERIFY(StandardTorque > 864.59 && StandardTorque < 864.60);
        // Nothing to pick from.
        QTest::keyClick(Form().cbbPC, Qt::Key_Down);
        QCOMPARE(Shown(Form()), shown);
    }

    // Each row sets a field to "before", may select it or type "typedFirst", then sends either one
    // key event or one input-method commit and names the text and clipboard that must result.
    void keyFilter_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed"); // by an input method instead of a key
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("clipboard");  // the clipboard starts with "77"
        QTest::addColumn<QString>("typedFirst"); // typed before the key under test

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const QString no;
        // The plain case: no modifier, no selection, nothing typed first, and the clipboard still
        // at "77" afterwards.
        auto key = [&](const char* tag, const char* field, const char* before, int qtKey,
                       const QString& typed, const char* after) {
            QTest::newRow(tag) << field << before << false << qtKey << none << typed << no << after
                               << "77" << no;
        };
        key("digit", "edtBCD", "41.75", Qt::Key_5, "5", "41.755");
        key("zero", "edtL", "13", Qt::Key_0, "0", "130");
        key("first point", "edtD", "40", Qt::Key_Period, ".", "40.");
        key("second point", "edtBCD", "41.75", Qt::Key_Period, ".", "41.75");
        // The refusal depends on a point already being in the text, wherever it stands: in the
        // middle here, last in edtPh and first in edtFa0 below.
        key("point in edtL", "edtL", "1.3", Qt::Key_Period, ".", "1.3");
        key("point in edtPh", "edtPh", "1.", Qt::Key_Period, ".", "1.");
        key("point in edtFa0", "edtFa0", ".5", Qt::Key_Period, ".", ".5");
        key("letter", "edtBCD", "41.75", Qt::Key_A, "a", "41.75");
        key("capital", "edtFa0", "3000", Qt::Key_E, "E", "3000");
        key("minus", "edtPh", "10", Qt::Key_Minus, "-", "10");
        key("plus", "edtL", "1300", Qt::Key_Plus, "+", "1300");
        key("comma", "edtD", "40", Qt::Key_Comma, ",", "40");
        key("space", "edtBCD", "41.75", Qt::Key_Space, " ", "41.75");
        // U+FF15 is a digit by its Unicode category, so a filter built on QChar::isDigit() would
        // let it in; only ASCII digits may pass.
        key("full-width digit", "edtBCD", "41.75", Qt::Key_unknown, "５", "41.75");
        // Backspace and Return arrive as control characters (8 and 13) and must get past the
        // filter; Backspace still deletes and Return leaves the text alone.
        key("backspace", "edtBCD", "41.75", Qt::Key_Backspace, "\b", "41.7");
        key("return", "edtBCD", "41.75", Qt::Key_Return, "\r", "41.75");
        // Keys that type nothing are not filtered.
        key("delete", "edtBCD", "41.75", Qt::Key_Delete, no, "41.75");
        key("left", "edtBCD", "41.75", Qt::Key_Left, no, "41.75");

        // A "." is refused even when the one already there is about to be replaced.
        QTest::newRow("point over selected point")
            << "edtBCD"
            << "41.75" << true << int(Qt::Key_Period) << none << "." << no << "41.75"
            << "77" << no;
        // The selection is replaced as usual, so only the new digit remains.
        QTest::newRow("digit over selection")
            << "edtBCD"
            << "41.75" << true << int(Qt::Key_9) << none << "9" << no << "9"
            << "77" << no;
        // Control codes: Ctrl+C (3) and Ctrl+V (22) pass; Ctrl+X (24), Ctrl+Z (26)
        // and Ctrl+A (1) are discarded.
        QTest::newRow("ctrl+c copies")
            << "edtBCD"
            << "41.75" << true << int(Qt::Key_C) << ctrl << no << no << "41.75"
            << "41.75" << no;
        // The caret is at the end and the clipboard holds "77", so 41.75 becomes 41.7577.
        QTest::newRow("ctrl+v pastes")
            << "edtBCD"
            << "41.75" << false << int(Qt::Key_V) << ctrl << no << no << "41.7577"
            << "77" << no;
        // Neither half of a cut may happen: the selected text stays and the clipboard keeps "77".
        QTest::newRow("ctrl+x discarded")
            << "edtBCD"
            << "41.75" << true << int(Qt::Key_X) << ctrl << no << no << "41.75"
            << "77" << no;
        // The "1" typed first gives the field something to undo. Without it an undo that got
        // through would change nothing and the row would prove nothing.
        QTest::newRow("ctrl+z discarded")
            << "edtBCD"
            << "41.75" << false << int(Qt::Key_Z) << ctrl << no << no << "41.751"
            << "77"
            << "1";
        QTest::newRow("ctrl+a discarded then typed")
            << "edtBCD"
            << "41.75" << false << int(Qt::Key_A) << ctrl << no << no << "41.75"
            << "77" << no;

        // Committed input-method text: each character is judged against the text
        // the characters before it produced.
        QTest::newRow("im digits and letters") << "edtFa0"
                                               << "" << false << 0 << none << no << "1a2b"
                                               << "12"
                                               << "77" << no;
        // Judged one by one after "4": the first point is taken, 5 is taken, the second point is
        // dropped and 6 is taken, giving 4.56.
        QTest::newRow("im second point") << "edtBCD"
                                         << "4" << false << 0 << none << no << ".5.6"
                                         << "4.56"
                                         << "77" << no;
        // The two full-width digits are dropped and the ASCII point between them is kept, so "1"
        // becomes "1.".
        QTest::newRow("im full-width") << "edtPh"
                                       << "1" << false << 0 << none << no << "０.５"
                                       << "1."
                                       << "77" << no;
    }

    void keyFilter() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QString, after);
        QFETCH(QString, clipboard);
        QFETCH(QString, typedFirst);

        auto* edit = static_cast<QLineEdit*>(Control(Form(), field));
        // setText does not go through the key filter, so any starting text can be set. It also
        // clears the undo history, leaving only what typedFirst adds.
        edit->setText(before);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, typedFirst);
        if (selectAll) {
            SelectAll(edit);
        }
        // Set after the preparation and right before the event under test, so a changed clipboard
        // can only come from that event.
        QGuiApplication::clipboard()->setText(QStringLiteral("77"));
        guard_->Take(); // an intermediate text such as "." may be unusable, never an error

        if (!committed.isEmpty()) {
            QInputMethodEvent event;
            event.setCommitString(committed);
            QApplication::sendEvent(edit, &event);
        } else {
            // Built by hand so that key code and text can be chosen apart, as for the full-width
            // digit, which has no key code. sendEvent delivers at once, so the result can be
            // checked on the next line, and it leaves the events with the caller.
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), typed);
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
        QCOMPARE(edit->text(), after);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // The text alone cannot tell a discarded Ctrl+A from one that worked; the missing
        // selection does.
        if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
            QVERIFY(!edit->hasSelectedText());
        }
        if (key == Qt::Key_Z && modifiers == Qt::ControlModifier) {
            // The typing was there to undo and still is.
            QVERIFY(edit->isUndoAvailable());
        }
    }

    void returnReachesTheField() {
        // The "return" row of keyFilter only sees that the text is unchanged, which would also
        // hold if the key were swallowed. The signal shows that the field got it.
        QSignalSpy returned(Form().edtFa0, &QLineEdit::returnPressed);
        QTest::keyClick(Form().edtFa0, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
    }

    void pastingLettersIntoTheLeadShowsOneErrorBox() {
        TForm1& form = Form();
        SelectAll(form.edtPh);
        Paste(form.edtPh, "abc");
        // Comparing the whole list demands exactly one box, with this caption and message. The bad
        // text stays in the field while the results keep their last good values.
        QCOMPARE(
            guard_->Take(),
            (std::vector<ErrorBox>{{"SkarvelV1.0", "'abc' is not a valid floating point value."}}));
        QCOMPARE(form.edtPh->text(), "abc");
        QCOMPARE(Shown(form), kStartUp);
        QCOMPARE(form.edtL->text(), "1300");
        QCOMPARE(form.edtD->text(), "40");
        QCOMPARE(form.edtBCD->text(), "41.75");
        QCOMPARE(form.edtFa0->text(), "3000");

        // The window goes on working.
        SelectAll(form.edtPh);
        QTest::keyClicks(form.edtPh, "5");
        QCOMPARE(form.edtPh->text(), "5");
        // The torque goes with the square root of the lead: half the lead gives 864.6 × 0.707 =
        // 611. Recalculating refills the class list and drops the selection, so rate and ranges
        // are blank until a class is picked.
        QCOMPARE(Shown(form),
                 (WindowTexts{"32.5", kNone, "611 N.mm", kNone, kNone, kAllClasses, -1}));
        PickWithMouse(form.cbbPC, "C0");
        QCOMPARE(form.txtTVrate->text(), "±20%");
    }

    // The ratio display keeps the last good ratio after a failed change of L, so
    // the next handler that reads L fails too.
    void failureSurfacesInAnotherHandler() {
        TForm1& form = Form();
        QTest::keyClick(form.edtL, Qt::Key_End);
        Paste(form.edtL, "x");
        const std::vector<ErrorBox> badLength = {
            {"SkarvelV1.0", "'1300x' is not a valid floating point value."}};
        // Taking the boxes after each step ties each failure to the input that raised it, and
        // keeps cleanup() from reporting them.
        QCOMPARE(guard_->Take(), badLength);
        QCOMPARE(Shown(form), kStartUp);

        QTest::keyClick(form.edtFa0, Qt::Key_End);
        QTest::keyClick(form.edtFa0, Qt::Key_Backspace);
        QCOMPARE(guard_->Take(), badLength);
        // The preload is now 300, so the torque is updated to 86 before the bad length stops the
        // handler. Classes, selection, rate and ranges keep their old values, which no longer fit
        // that torque.
        WindowTexts afterTorque = kStartUp;
        afterTorque.torque = "86 N.mm";
        QCOMPARE(Shown(form), afterTorque);

        PickWithMouse(form.cbbPC, "C7");
        QCOMPARE(guard_->Take(), badLength);
        // The combo box has already moved to C7 when its handler fails, so the selection changes
        // while the displayed rate and VariationRate stay at the 30% of C3.
        afterTorque.selected = 4;
        QCOMPARE(Shown(form), afterTorque);
        QCOMPARE(VariationRate, 0.30);
    }

    void longScrewOffersNoClass() {
        TForm1& form = Form();
        SelectAll(form.edtL);
        QTest::keyClicks(form.edtL, "12000");
        QCOMPARE(form.edtL->text(), "12000");
        // 12000 / 40 = 300, a ratio for which no class is offered. The torque does not depend on
        // the length and stays at 865.
        const WindowTexts nothing = {"300", kNone, "865 N.mm", kNone, kNone, {}, -1};
        QCOMPARE(Shown(form), nothing);
        QTest::keyClick(form.cbbPC, Qt::Key_Down);
        QCOMPARE(Shown(form), nothing);
        // A refill from a torque input stays empty too.
        QTest::keyClick(form.edtFa0, Qt::Key_End);
        // The preload becomes 30000, ten times as much, and the torque 8646 N.mm; the ratio still
        // decides that the list is empty.
        QTest::keyClick(form.edtFa0, Qt::Key_0);
        QCOMPARE(Shown(form), (WindowTexts{"300", kNone, "8646 N.mm", kNone, kNone, {}, -1}));
    }

    void linkTurnsBlueUnderTheMouseAndBlackAfter() {
        TForm1& form = Form();
        // Starting on another label makes the next move a real entry into the link.
        QTest::mouseMove(form.lbl16, form.lbl16->rect().center());
        QTest::mouseMove(form.lbl17, form.lbl17->rect().center());
        // Enter and leave events may arrive only once the event loop runs, so the colour is polled
        // until it matches or the wait times out.
        QTRY_COMPARE(form.lbl17->FontColor(), QColor(0, 0, 255));
        QTest::mouseMove(form.lbl16, form.lbl16->rect().center());
        QTRY_COMPARE(form.lbl17->FontColor(), QColor(0, 0, 0));
        QVERIFY(opened_.empty());
    }

    void clickOnTheLinkOpensTheAuthorsAddress() {
        TForm1& form = Form();
        QTest::mouseClick(form.lbl17, Qt::LeftButton, {}, form.lbl17->rect().center());
        // The macro is a string literal without a scheme, the same text the label shows; the
        // literals are joined at compile time, and the scheme has to be added by the click
        // handler.
        QCOMPARE(opened_, (std::vector<QUrl>{QUrl(QStringLiteral("https://" SKARVEL_AUTHOR_URL))}));
        QCOMPARE(opened_.front().scheme(), "https");
        // A press elsewhere that is released on the label is no click.
        opened_.clear();
        QTest::mousePress(form.lbl16, Qt::LeftButton, {}, form.lbl16->rect().center());
        QTest::mouseRelease(form.lbl17, Qt::LeftButton, {}, form.lbl17->rect().center());
        QVERIFY(opened_.empty());
    }

    void controlsReachAssistiveTechnology_data() {
        // The roles are stored as int so that the column needs no metatype of its own. An empty
        // value means that controlsReachAssistiveTechnology() does not check the value for that
        // row.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("edtL") << "edtL" << int(QAccessible::EditableText) << "螺纹部长度："
                              << "1300";
        QTest::newRow("edtST") << "edtST" << int(QAccessible::EditableText) << "标准扭矩："
                               << "865 N.mm";
        // No label of its own: named by its group.
        QTest::newRow("edtTVK") << "edtTVK" << int(QAccessible::EditableText) << "输出区："
                                << "6.17~11.46 Kgf.cm";
        // An output label is named by its own text, so its current result is what a screen reader
        // is given.
        QTest::newRow("txtLDrate") << "txtLDrate" << int(QAccessible::StaticText) << "32.5"
                                   << "";
        QTest::newRow("txtTVrate") << "txtTVrate" << int(QAccessible::StaticText) << "±30%"
                                   << "";
        QTest::newRow("cbbPC") << "cbbPC" << int(QAccessible::ComboBox) << "C3"
                               << "C3";
        QTest::newRow("lbl5") << "lbl5" << int(QAccessible::StaticText) << "预压负荷："
                              << "";
        QTest::newRow("lbl17") << "lbl17" << int(QAccessible::Link) << SKARVEL_AUTHOR_URL << "";
        QTest::newRow("img1") << "img1" << int(QAccessible::Graphic) << ""
                              << "";
        QTest::newRow("grp2") << "grp2" << int(QAccessible::Grouping) << "输出区："
                              << "";
    }

    void controlsReachAssistiveTechnology() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // Qt keeps ownership of the interface, so it must not be deleted here.
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(Control(Form(), control));
        QVERIFY(accessible != nullptr);
        QCOMPARE(int(accessible->role()), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        if (!value.isEmpty()) {
            QCOMPARE(accessible->text(QAccessible::Value), value);
        }
    }

    void linkIsPressableFromAssistiveTechnology() {
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Form().lbl17);
        QAccessibleActionInterface* actions = link->actionInterface();
        QVERIFY(actions != nullptr);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The press has to take the same way as a mouse click and end in the recording opener,
        // once.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened_.size(), std::size_t{1});
    }

    void runShowsTheWindowAndClosingItEndsTheProgram() {
        // Removes the window init() made, so that the one created below is the only one. Form()
        // must not be used after this; the reset in cleanup() then has nothing left to do.
        form_.reset();
        platform::Application& application = *platform::Application::Instance();
        application.CreateForm(Form1);
        QVERIFY(Form1 != nullptr);
        bool shown = false;
        // A zero timer fires only once Run() is processing events, so this runs inside the loop.
        // With Form1 as context it is dropped if the window is destroyed first. Capturing shown by
        // reference is fine because Run() returns before shown goes out of scope.
        QTimer::singleShot(0, Form1, [&shown] {
            shown = Form1->isVisible();
            Form1->close();
        });
        // Should closing not end the loop, this ends it with another status
        // instead of hanging the test.
        QTimer stuck;
        stuck.setSingleShot(true);
        // The status 99 makes the comparison with 0 below fail, so a loop that does not end by
        // itself shows up as a failed test after ten seconds.
        connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stuck.start(10000);
        QCOMPARE(application.Run(), 0);
        QVERIFY(shown);
        // Closing hides the window but does not delete it, so Form1 can still be asked here.
        QVERIFY(!Form1->isVisible());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after the class
// definition, as the line below does.
SKARVEL_WINDOW_TEST_MAIN(WindowTest)

#include "window_test.moc"
