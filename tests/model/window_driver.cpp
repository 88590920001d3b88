#include "tests/model/window_driver.h"

#include "Unit1.h"
#include "platform/application.h"
#include "platform/url.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace skarvel::model {

namespace {

const QString kTitle = QStringLiteral("SkarvelV1.0");

platform::Edit* EditOf(TForm1& form, Field field) {
    switch (field) {
    case Field::L:
        return form.edtL;
    case Field::D:
        return form.edtD;
    case Field::BCD:
        return form.edtBCD;
    case Field::Ph:
        return form.edtPh;
    case Field::Fa0:
        return form.edtFa0;
    case Field::ST:
        return form.edtST;
    case Field::TV:
        return form.edtTV;
    case Field::TVK:
        return form.edtTVK;
    }
    return nullptr;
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
        if (item->text().startsWith(QLatin1String("&Paste"))) {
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

} // namespace

WindowDriver::WindowDriver(BoxMode boxMode, OpenerMode openerMode) : boxMode_(boxMode) {
    platform::Application* application = platform::Application::Instance();
    if (boxMode == BoxMode::Record) {
        application->SetErrorPresenter([this](const QString& title, const QString& text) {
            BoxShown(title.toStdString(), text.toStdString());
        });
    } else {
        application->SetErrorPresenter({});
        modalCloser_ = std::make_unique<ModalCloser>([this](QMessageBox* box) {
            if (box->icon() != QMessageBox::Critical ||
                box->standardButtons() != QMessageBox::StandardButtons(QMessageBox::Ok)) {
                problems_.emplace_back("an error box without the error icon and one OK button");
            }
            BoxShown(box->windowTitle().toStdString(), box->text().toStdString());
        });
    }
    platform::SetUrlOpener([this, openerMode](const QUrl& url) {
        opened_.push_back(url.toString().toStdString());
        if (openerMode == OpenerMode::SpinsEventLoop) {
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 2) {
                QCoreApplication::processEvents();
            }
        }
        return openerMode != OpenerMode::Fails;
    });
    QGuiApplication::clipboard()->setText(QString());
    form_ = std::make_unique<TForm1>();
    form_->show();
}

WindowDriver::~WindowDriver() {
    form_.reset();
    modalCloser_.reset();
    platform::SetUrlOpener({});
    platform::Application::Instance()->SetErrorPresenter({});
}

void WindowDriver::BoxShown(const std::string& title, const std::string& text) {
    if (title != kTitle.toStdString()) {
        problems_.push_back("an error box titled '" + title + "'");
    }
    boxes_.push_back(text);
    if (whileBoxOpen) {
        whileBoxOpen();
    }
}

std::string WindowDriver::LinkCaption() const {
    return form_->lbl17->text().toStdString();
}

std::string WindowDriver::LinkColour() const {
    return form_->lbl17->FontColor().name().toStdString();
}

WindowState WindowDriver::Read() const {
    WindowState state;
    TForm1& form = *form_;
    for (int f = 0; f < kFieldCount; ++f) {
        state.edits[static_cast<std::size_t>(f)] = EditOf(form, static_cast<Field>(f))->Text();
    }
    state.ldRate = form.txtLDrate->Caption();
    state.tvRate = form.txtTVrate->Caption();
    for (int i = 0; i < form.cbbPC->Count(); ++i) {
        state.classes.push_back(form.cbbPC->Item(i));
    }
    state.selected = form.cbbPC->ItemIndex();
    state.standardTorque = StandardTorque;
    state.variationRate = VariationRate;
    state.linkColour = LinkColour();
    state.errorBoxes = boxes_;
    state.openedAddresses = opened_;
    state.clipboard = QGuiApplication::clipboard()->text().toStdString();
    return state;
}

void WindowDriver::PickWithMouse(int index) {
    platform::ComboBox* combo = form_->cbbPC;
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

void WindowDriver::Apply(const Action& action) {
    TForm1& form = *form_;
    switch (action.kind) {
    case ActionKind::Key: {
        QLineEdit* edit = EditOf(form, action.field);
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
        QLineEdit* edit = EditOf(form, action.field);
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
                problems_.emplace_back("the context menu of an edit has no Paste entry");
            }
            return;
        }
        return;
    }
    case ActionKind::PickClass:
        PickWithMouse(action.index);
        return;
    case ActionKind::ClassDown:
        Press(form.cbbPC, Qt::Key_Down, Qt::NoModifier, QString());
        return;
    case ActionKind::ClassUp:
        Press(form.cbbPC, Qt::Key_Up, Qt::NoModifier, QString());
        return;
    case ActionKind::MouseEnter: {
        const QPointF inside(5, 5);
        QEnterEvent enter(inside, inside, form.lbl17->mapToGlobal(inside));
        QApplication::sendEvent(form.lbl17, &enter);
        return;
    }
    case ActionKind::MouseLeave: {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form.lbl17, &leave);
        return;
    }
    case ActionKind::Click:
        QTest::mouseClick(form.lbl17, Qt::LeftButton, {}, form.lbl17->rect().center());
        return;
    }
}

} // namespace skarvel::model
