// SPDX-License-Identifier: MIT
#include "platform/backend.h"
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

namespace qt {

namespace {

// The window reads as a window (a frame to AT-SPI), titled with its caption.
QAccessibleInterface* FormAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::qt::FormWidget") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

FormWidget::FormWidget() {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(FormAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Windows take the button-face colour as background, like dialog boxes.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
}

void FormWidget::SetToolWindow(bool on) {
    toolWindow_ = on;
    if (on) {
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        // Qt lets tool windows close without ending the program; this one is a
        // main window that merely looks like a tool window.
        setAttribute(Qt::WA_QuitOnClose, true);
    } else {
        setWindowFlags(Qt::Window);
    }
}

void FormWidget::setVisible(bool visible) {
    if (visible && !shownBefore_ && isWindow()) {
        shownBefore_ = true;
        if (toolWindow_) {
            setFixedSize(size());
        }
        if (desktopCentre_) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                // The outer frame is centred; its size is known once the native
                // window exists (on some window systems only after mapping, in
                // which case the frame is taken as the client area).
                create();
                QRect placed = frameGeometry();
                placed.moveCenter(screen->availableGeometry().center());
                move(placed.topLeft());
            }
        }
    }
    QWidget::setVisible(visible);
}

QMenu* FormWidget::ShowCommandMenu(const QPoint& globalPosition) {
    if (actions().isEmpty()) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(actions());
    menu->popup(globalPosition);
    return menu;
}

void FormWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (ShowCommandMenu(event->globalPos()) == nullptr) {
        event->ignore();
    }
}

QFont LayoutFont(const FontSpec& layoutFont) {
    // Only what is set is resolved against the parent's font; the character
    // set has no counterpart in Qt, which picks glyphs per character.
    QFont font;
    if (!layoutFont.family.empty()) {
        font.setFamilies({ToQString(layoutFont.family)});
    }
    if (layoutFont.points > 0) {
        font.setPointSize(layoutFont.points);
    }
    if (layoutFont.underline) {
        font.setUnderline(true);
    }
    return font;
}

} // namespace qt

namespace {

Rect ToRect(const QRect& rect) {
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

QKeySequence ToKeySequence(const Shortcut& shortcut) {
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, shortcut.control);
    modifiers.setFlag(Qt::ShiftModifier, shortcut.shift);
    modifiers.setFlag(Qt::AltModifier, shortcut.alt);
    const auto key = static_cast<Qt::Key>(Qt::Key_A + (shortcut.key - 'A'));
    return QKeySequence(QKeyCombination(modifiers, key));
}

// A command as an action of the window: its shortcut works wherever the focus
// is in the window, and Qt hands it the keys before the focused control sees
// them. Its menu entry shows the caption (a screen reader's name for it) and
// the shortcut, in the face's words.
void AddCommandAction(QWidget& window, Command& command) {
    const CommandRow& row = command.Row();
    auto* action = new QAction(ToQString(row.caption), &window);
    action->setObjectName(ToQString(row.name));
    const QString shortcutText = ToQString(ShortcutText(row.shortcut));
    // A letter with Ctrl or Alt: the form's layout has been checked.
    action->setShortcut(ToKeySequence(row.shortcut));
    action->setShortcutContext(Qt::WindowShortcut);
    if (action->shortcut().toString(QKeySequence::NativeText) != shortcutText) {
        // A menu shows the text after a tab in place of Qt's own.
        action->setText(action->text() + QLatin1Char('\t') + shortcutText);
    }
    QObject::connect(action, &QAction::triggered, &window, [&command] { command.Execute(); });
    window.addAction(action);
}

// Creates the face and its widget for one row of the layout.
std::unique_ptr<Control> CreateControl(const Layout& layout, const ControlRow& row,
                                       QWidget* parent) {
    backend::ControlImplPtr impl(new backend::ControlImpl);
    backend::ControlImpl& slot = *impl;
    std::unique_ptr<Control> control;
    switch (row.kind) {
    case ControlKind::Picture: {
        auto face = std::make_unique<Picture>(row, std::move(impl));
        auto* widget = new qt::PictureWidget(parent);
        slot.widget = widget;
        widget->SetJpeg(row.picture);
        widget->SetDrawing(row.drawing);
        control = std::move(face);
        break;
    }
    case ControlKind::Label: {
        auto face = std::make_unique<Label>(row, std::move(impl));
        auto* widget = new qt::LabelWidget(*face, parent);
        slot.widget = widget;
        widget->setText(ToQString(row.text));
        widget->setAlignment((row.flags & kAlignRight) != 0
                                 ? Qt::AlignRight | Qt::AlignTrailing | Qt::AlignTop
                                 : Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        control = std::move(face);
        break;
    }
    case ControlKind::GroupBox: {
        auto face = std::make_unique<GroupBox>(row, std::move(impl));
        auto* widget = new qt::GroupBoxWidget(parent);
        slot.widget = widget;
        widget->setTitle(ToQString(row.text));
        control = std::move(face);
        break;
    }
    case ControlKind::Edit: {
        auto face = std::make_unique<Edit>(row, std::move(impl));
        auto* widget = new qt::EditWidget(*face, parent);
        slot.widget = widget;
        widget->setText(ToQString(row.text));
        widget->setReadOnly((row.flags & kReadOnly) != 0);
        control = std::move(face);
        break;
    }
    case ControlKind::StaticText: {
        auto face = std::make_unique<StaticText>(row, std::move(impl));
        auto* widget = new qt::StaticTextWidget(parent);
        slot.widget = widget;
        if ((row.flags & kSunken) != 0) {
            widget->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            widget->setLineWidth(1);
        }
        widget->setText(ToQString(row.text));
        widget->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        control = std::move(face);
        break;
    }
    case ControlKind::ComboBox: {
        auto face = std::make_unique<ComboBox>(row, std::move(impl));
        slot.widget = new qt::ComboBoxWidget(*face, parent);
        control = std::move(face);
        break;
    }
    }
    if (!control) {
        throw std::runtime_error("the control " + std::string(row.name) + " is of no known kind");
    }
    QWidget* widget = slot.widget;
    widget->setObjectName(ToQString(row.name));
    widget->setGeometry(row.left, row.top, row.width, row.height);
    if (!InheritsWindowFont(row.font)) {
        widget->setFont(qt::LayoutFont(row.font));
    }
    // What a screen reader announces is decided once for every backend; Qt's
    // own guesses (a group's title for a field without a label, a display's
    // value as its name) are overridden.
    widget->setAccessibleName(ToQString(AccessibleName(layout, row)));
    widget->setAccessibleDescription(ToQString(AccessibleDescription(layout, row)));
    return control;
}

} // namespace

// --- the backend's state ------------------------------------------------------------

void backend::ImplDeleter::operator()(backend::ControlImpl* impl) const noexcept {
    delete impl;
}

void backend::ImplDeleter::operator()(backend::FormImpl* impl) const noexcept {
    delete impl;
}

// --- the face's Control ------------------------------------------------------------

void* Control::NativeHandle() const noexcept {
    return impl_->widget;
}

Rect Control::Bounds() const {
    return ToRect(impl_->widget->geometry());
}

void Control::DescriptionChanged() {
    // Qt's widget tells assistive technology itself (a description-changed
    // event, which its AT-SPI bridge passes on to a screen reader as a change
    // of the description property); a second event would be announced twice.
    const std::string_view text = description_;
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) {
        impl_->descriptionTail.clear();
        impl_->descriptionTailText.clear();
        impl_->widget->setAccessibleDescription(ToQString(text));
        return;
    }
    const std::string_view tail = text.substr(lineEnd);
    if (tail != impl_->descriptionTail) {
        impl_->descriptionTail = tail;
        impl_->descriptionTailText = ToQString(tail);
    }
    impl_->widget->setAccessibleDescription(ToQString(text.substr(0, lineEnd)) +
                                            impl_->descriptionTailText);
}

void Control::ToolTipChanged() {
    impl_->widget->setToolTip(ToQString(toolTip_));
}

// --- the face's Form ---------------------------------------------------------------

backend::FormImplPtr backend::MakeForm(Form& face,
                                       std::vector<std::unique_ptr<Control>>& controls) {
    const Layout& layout = face.FormLayout();
    qt::ApplyWindowLanguage(layout.window);
    FormImplPtr impl(new FormImpl);
    impl->widget = std::make_unique<qt::FormWidget>();
    qt::FormWidget& form = *impl->widget;
    const WindowRow& window = layout.window;
    form.setObjectName(ToQString(window.name));
    form.resize(window.clientWidth, window.clientHeight);
    form.setFont(qt::LayoutFont(window.font));
    if (!window.icon.empty()) {
        QPixmap icon;
        if (!icon.loadFromData(window.icon.data(), static_cast<uint>(window.icon.size()), "PNG")) {
            throw std::runtime_error("the icon of the window " + std::string(window.name) +
                                     " is not a PNG picture");
        }
        form.setWindowIcon(QIcon(icon));
    }
    form.SetToolWindow((window.flags & kToolWindow) != 0);
    form.SetDesktopCentre((window.flags & kDesktopCentre) != 0);
    form.setWindowTitle(ToQString(window.caption));

    // Each control in its group box (CheckLayout has found it before the row).
    const auto named = [&](std::string_view name) {
        return std::find_if(controls.begin(), controls.end(),
                            [&](const auto& c) { return c->Name() == name; });
    };
    for (const ControlRow& row : layout.controls) {
        QWidget* parent = &form;
        if (!row.parent.empty()) {
            const auto group = std::find_if(controls.begin(), controls.end(), [&](const auto& c) {
                return c->Name() == row.parent && c->Kind() == ControlKind::GroupBox;
            });
            if (group != controls.end()) {
                parent = (*group)->Impl().widget;
            }
        }
        controls.push_back(CreateControl(layout, row, parent));
    }

    // A label names the control that takes the focus for its mnemonic and
    // that assistive technology announces with the label's text.
    for (const std::unique_ptr<Control>& control : controls) {
        const std::string_view buddy = control->Row().focusControl;
        if (control->Kind() != ControlKind::Label || buddy.empty() ||
            (control->Row().flags & platform::kUnit) != 0) {
            continue;
        }
        if (const auto target = named(buddy); target != controls.end()) {
            static_cast<QLabel*>(control->Impl().widget)->setBuddy((*target)->Impl().widget);
        }
    }

    // The keyboard order, of the controls that take the focus by Tab.
    QWidget* previous = nullptr;
    for (const std::size_t i : KeyboardOrder(layout)) {
        QWidget* widget = controls[i]->Impl().widget;
        if (controls[i]->Row().tabOrder < 0 || (widget->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
    impl->lastStop = previous;

    for (const std::unique_ptr<Command>& command : face.Commands()) {
        AddCommandAction(form, *command);
    }
    return impl;
}

std::string Form::Caption() const {
    return ToStdString(impl_->widget->windowTitle());
}

Rect Form::ClientBounds() const {
    return ToRect(impl_->widget->geometry());
}

void Form::Show() {
    // A label becomes a link when the window binds a click handler to it,
    // which happens after the controls are built. A link has to be reachable
    // without a mouse, so it joins the keyboard order after every other stop
    // of the window.
    if (!impl_->linksInKeyboardOrder) {
        impl_->linksInKeyboardOrder = true;
        for (const std::unique_ptr<Control>& control : controls_) {
            const auto* label = dynamic_cast<const Label*>(control.get());
            if (label == nullptr || !label->OnClick) {
                continue;
            }
            QWidget* link = control->Impl().widget;
            link->setFocusPolicy(Qt::TabFocus);
            if (impl_->lastStop != nullptr) {
                QWidget::setTabOrder(impl_->lastStop, link);
            }
            impl_->lastStop = link;
        }
    }
    impl_->widget->show();
}

void Form::Close() {
    impl_->widget->close();
}

void* Form::NativeHandle() const noexcept {
    return impl_->widget.get();
}

} // namespace platform
