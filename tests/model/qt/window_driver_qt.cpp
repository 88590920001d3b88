// SPDX-License-Identifier: MIT
// The Qt driver of the window model tests: key events on the edits, pastes
// through the clipboard and the edit's context menu, mouse picks from the
// class list's popup, the mouse on the link label, the copy command's
// shortcut and context menus.
#include "tests/model/window_driver.h"

#include "Unit1.h"
#include "platform/platform.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace skarvel::model {

namespace {

template <class Widget> Widget* NativeOf(const platform::Control* control) {
    return static_cast<Widget*>(control->NativeHandle());
}

// Sends a key press and release, as the keyboard does.
void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// The key code a keyboard reports for a character key.
int KeyCode(char32_t c) {
    if (c == U'\t') {
        return Qt::Key_Tab;
    }
    const QString text = QString::fromUcs4(&c, 1);
    if (text.size() != 1) {
        return Qt::Key_unknown;
    }
    return text.at(0).toUpper().unicode();
}

void Select(QLineEdit* edit, const Action& action) {
    const int size = static_cast<int>(edit->text().size());
    const int start = std::clamp(action.start, 0, size);
    const int length = std::clamp(action.length, 0, size - start);
    if (length > 0) {
        edit->setSelection(start, length);
    } else {
        edit->deselect();
        edit->setCursorPosition(start);
    }
}

// Pastes with the edit's own context menu, whose Paste entry is disabled for
// an empty clipboard (a read-only edit has none). Returns false when the menu
// has no Paste entry.
bool PasteFromContextMenu(QLineEdit* edit) {
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    for (QAction* item : menu->actions()) {
        // The entry's text in whatever language Qt speaks here.
        if (item->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"))) {
            if (item->isEnabled()) {
                item->trigger();
            }
            return true;
        }
    }
    return false;
}

// Closes each modal message box as soon as it is shown, after telling the
// driver what it showed.
class ModalCloser : public QObject {
public:
    explicit ModalCloser(std::function<void(QMessageBox*)> shown) : shown_(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    ~ModalCloser() override { qApp->removeEventFilter(this); }
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                // Queued: it runs inside the box's own event loop.
                QPointer<QMessageBox> guarded(box);
                QMetaObject::invokeMethod(
                    box,
                    [this, guarded] {
                        if (guarded) {
                            shown_(guarded);
                            guarded->done(QMessageBox::Ok);
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    std::function<void(QMessageBox*)> shown_;
};

QtMessageHandler gPreviousHandler = nullptr;

// The offscreen platform cannot raise windows or grab the keyboard for popups
// and boxes, and says so each time; thousands of those lines would bury a
// real report.
void QuietenOffscreenWarnings() {
    static const bool installed = [] {
        gPreviousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (type == QtWarningMsg &&
                    text.startsWith(QLatin1String("This plugin does not support"))) {
                    return;
                }
                gPreviousHandler(type, context, text);
            });
        return true;
    }();
    (void)installed;
}

class QtWindowDriver : public WindowDriver {
public:
    QtWindowDriver(BoxMode boxMode, OpenerMode openerMode);
    ~QtWindowDriver() override;
    QtWindowDriver(const QtWindowDriver&) = delete;
    QtWindowDriver& operator=(const QtWindowDriver&) = delete;
    QtWindowDriver(QtWindowDriver&&) = delete;
    QtWindowDriver& operator=(QtWindowDriver&&) = delete;

    void Apply(const Action& action) override;

protected:
    std::string Clipboard() const override;
    void RunEventLoopBriefly() override;

private:
    void PickWithMouse(int index);
    void CopyResult(CopyVia via);

    std::unique_ptr<QObject> modalCloser_;
};

} // namespace

QtWindowDriver::QtWindowDriver(BoxMode boxMode, OpenerMode openerMode)
    : WindowDriver(boxMode, openerMode) {
    QuietenOffscreenWarnings();
    if (boxMode == BoxMode::RealModal) {
        modalCloser_ = std::make_unique<ModalCloser>([this](QMessageBox* box) {
            if (box->icon() != QMessageBox::Critical ||
                box->standardButtons() != QMessageBox::StandardButtons(QMessageBox::Ok)) {
                AddProblem("an error box without the error icon and one OK button");
            }
            // The whole message: the box shows a long one in lines that fit
            // the screen, and hands the whole to assistive technology.
            BoxShown(box->windowTitle().toStdString(), box->accessibleDescription().toStdString());
        });
    }
    QGuiApplication::clipboard()->setText(QString());
    CreateWindow();
}

QtWindowDriver::~QtWindowDriver() {
    DestroyWindow();
    modalCloser_.reset();
}

std::string QtWindowDriver::Clipboard() const {
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtWindowDriver::RunEventLoopBriefly() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2) {
        QCoreApplication::processEvents();
    }
}

void QtWindowDriver::PickWithMouse(int index) {
    auto* combo = NativeOf<QComboBox>(Form().cbbPC);
    if (index < 0 || index >= combo->count()) {
        return;
    }
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect cell = view->visualRect(view->model()->index(index, combo->modelColumn()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The list may fade out; wait until it has gone before the next action.
    QElapsedTimer timer;
    timer.start();
    while (view->isVisible() && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Alt+Shift+C on the focused control (the window itself when none has the
// focus), or the entry of the context menu of the picture or of the window's
// bare background, chosen with the mouse.
void QtWindowDriver::CopyResult(CopyVia via) {
    TForm1& form = Form();
    auto* window = static_cast<QWidget*>(form.NativeHandle());
    // The user's keys and clicks go to the window they are in.
    if (QApplication::activeWindow() != window) {
        QApplication::setActiveWindow(window);
    }
    if (via == CopyVia::Shortcut) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : window, Qt::Key_C,
                        Qt::AltModifier | Qt::ShiftModifier);
        return;
    }
    QWidget* target = window;
    QPoint at(4, window->height() - 4);
    if (via == CopyVia::PictureMenu) {
        target = NativeOf<QWidget>(form.img1);
        at = target->rect().center();
    } else if (window->childAt(at) != nullptr) {
        AddProblem("the corner of the window's background is covered by a control");
        return;
    }
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        AddProblem(via == CopyVia::PictureMenu ? "no context menu opens on the picture"
                                               : "no context menu opens on the background");
        return;
    }
    QAction* entry = nullptr;
    for (QAction* item : menu->actions()) {
        if (item->objectName() == QLatin1String("actCopyResult")) {
            entry = item;
        }
    }
    if (entry == nullptr) {
        AddProblem("the context menu has no entry that copies the result");
        menu->close();
        return;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QElapsedTimer timer;
    timer.start();
    while (QApplication::activePopupWidget() != nullptr && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void QtWindowDriver::Apply(const Action& action) {
    TForm1& form = Form();
    switch (action.kind) {
    case ActionKind::Key: {
        QLineEdit* edit = NativeOf<QLineEdit>(EditOf(form, action.field));
        Select(edit, action);
        switch (action.key) {
        case Key::Character:
            Press(edit, KeyCode(action.character), Qt::NoModifier,
                  QString::fromUcs4(&action.character, 1));
            return;
        case Key::Control: {
            const char32_t code = action.character - U'A' + 1;
            Press(edit, Qt::Key_A + static_cast<int>(action.character - U'A'), Qt::ControlModifier,
                  QString::fromUcs4(&code, 1));
            return;
        }
        case Key::Backspace:
            Press(edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            return;
        case Key::Return:
            Press(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            return;
        case Key::Escape:
            Press(edit, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            return;
        case Key::Delete:
            Press(edit, Qt::Key_Delete, Qt::NoModifier, QString());
            return;
        case Key::ShiftDelete:
            Press(edit, Qt::Key_Delete, Qt::ShiftModifier, QString());
            return;
        case Key::ShiftInsert:
            Press(edit, Qt::Key_Insert, Qt::ShiftModifier, QString());
            return;
        case Key::CtrlInsert:
            Press(edit, Qt::Key_Insert, Qt::ControlModifier, QString());
            return;
        }
        return;
    }
    case ActionKind::Paste: {
        QGuiApplication::clipboard()->setText(QString::fromStdString(action.text));
        QLineEdit* edit = NativeOf<QLineEdit>(EditOf(form, action.field));
        Select(edit, action);
        switch (action.via) {
        case PasteVia::CtrlV:
            Press(edit, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
            return;
        case PasteVia::ShiftInsert:
            Press(edit, Qt::Key_Insert, Qt::ShiftModifier, QString());
            return;
        case PasteVia::ContextMenu:
            if (!PasteFromContextMenu(edit) && IsInput(action.field)) {
                AddProblem("the context menu of an edit has no Paste entry");
            }
            return;
        }
        return;
    }
    case ActionKind::PickClass:
        PickWithMouse(action.index);
        return;
    case ActionKind::ClassDown:
        Press(NativeOf<QWidget>(form.cbbPC), Qt::Key_Down, Qt::NoModifier, QString());
        return;
    case ActionKind::ClassUp:
        Press(NativeOf<QWidget>(form.cbbPC), Qt::Key_Up, Qt::NoModifier, QString());
        return;
    case ActionKind::MouseEnter: {
        auto* link = NativeOf<QWidget>(form.lbl17);
        const QPointF inside(5, 5);
        QEnterEvent enter(inside, inside, link->mapToGlobal(inside));
        QApplication::sendEvent(link, &enter);
        return;
    }
    case ActionKind::MouseLeave: {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(NativeOf<QWidget>(form.lbl17), &leave);
        return;
    }
    case ActionKind::Click: {
        auto* link = NativeOf<QWidget>(form.lbl17);
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        return;
    }
    case ActionKind::CopyResult:
        CopyResult(action.copyVia);
        return;
    }
}

std::unique_ptr<WindowDriver> CreateWindowDriver(BoxMode boxMode, OpenerMode openerMode) {
    return std::make_unique<QtWindowDriver>(boxMode, openerMode);
}

} // namespace skarvel::model
