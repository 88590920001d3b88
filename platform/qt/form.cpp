// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <stdexcept>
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

bool HasFont(const FontSpec& layoutFont) {
    return !layoutFont.family.empty() || layoutFont.points > 0 || layoutFont.underline;
}

Rect ToRect(const QRect& rect) {
    return Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

// Creates the face and its widget for one row of the layout.
std::unique_ptr<Control> CreateControl(const Layout& layout, const ControlRow& row,
                                       QWidget* parent) {
    auto impl = std::make_unique<backend::ControlImpl>();
    backend::ControlImpl& slot = *impl;
    std::unique_ptr<Control> control;
    switch (row.kind) {
    case ControlKind::Picture: {
        auto face = std::make_unique<Picture>(row, std::move(impl));
        auto* widget = new qt::PictureWidget(parent);
        slot.widget = widget;
        if (row.picture.empty()) {
            throw std::runtime_error("the picture " + std::string(row.name) + " has no data");
        }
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
    if (HasFont(row.font)) {
        widget->setFont(qt::LayoutFont(row.font));
    }
    // What a screen reader announces is decided once for every backend; Qt's
    // own guesses (a group's title for a field without a label, a display's
    // value as its name) are overridden.
    widget->setAccessibleName(ToQString(AccessibleName(layout, row)));
    widget->setAccessibleDescription(ToQString(AccessibleDescription(layout, row)));
    return control;
}

// The position of a control in the keyboard order of the window: the tab
// orders from the window down to the control.
std::vector<int> TabPath(const Layout& layout, const ControlRow& row) {
    std::vector<int> path{row.tabOrder};
    std::string_view parent = row.parent;
    // The layout's nesting is shallow and checked when the controls are built.
    while (!parent.empty()) {
        const auto found = std::find_if(layout.controls.begin(), layout.controls.end(),
                                        [&](const ControlRow& r) { return r.name == parent; });
        path.insert(path.begin(), found->tabOrder);
        parent = found->parent;
    }
    return path;
}

} // namespace

// --- the face's Control ------------------------------------------------------------

Control::Control(const ControlRow& row, std::unique_ptr<backend::ControlImpl> impl)
    : row_(row), impl_(std::move(impl)) {}

Control::~Control() = default;

void* Control::NativeHandle() const noexcept {
    return impl_->widget;
}

Rect Control::Bounds() const {
    return ToRect(impl_->widget->geometry());
}

std::string Control::DisplayedText() const {
    const QWidget* widget = impl_->widget;
    switch (Kind()) {
    case ControlKind::Picture:
        return {};
    case ControlKind::Label:
    case ControlKind::StaticText:
        return ToStdString(static_cast<const QLabel*>(widget)->text());
    case ControlKind::GroupBox:
        return ToStdString(static_cast<const QGroupBox*>(widget)->title());
    case ControlKind::Edit:
        return ToStdString(static_cast<const QLineEdit*>(widget)->text());
    case ControlKind::ComboBox:
        return ToStdString(static_cast<const QComboBox*>(widget)->currentText());
    }
    return {};
}

// --- the face's Form ---------------------------------------------------------------

Form::Form(const Layout& layout) : layout_(layout), impl_(std::make_unique<backend::FormImpl>()) {
    qt::ApplyWindowLanguage(layout.window);
    impl_->widget = std::make_unique<qt::FormWidget>();
    qt::FormWidget& form = *impl_->widget;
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

    for (const ControlRow& row : layout.controls) {
        QWidget* parent = &form;
        if (!row.parent.empty()) {
            const auto group = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) {
                return c->Name() == row.parent && c->Kind() == ControlKind::GroupBox;
            });
            if (group == controls_.end()) {
                throw std::runtime_error(
                    "the control " + std::string(row.name) +
                    " names no group box before it as its parent: " + std::string(row.parent));
            }
            parent = (*group)->Impl().widget;
        }
        controls_.push_back(CreateControl(layout, row, parent));
    }

    // A label names the control that takes the focus for its mnemonic and
    // that assistive technology announces with the label's text.
    for (const std::unique_ptr<Control>& control : controls_) {
        const std::string_view buddy = control->Row().focusControl;
        if (control->Kind() != ControlKind::Label || buddy.empty() ||
            (control->Row().flags & platform::kUnit) != 0) {
            continue;
        }
        const auto target = std::find_if(controls_.begin(), controls_.end(),
                                         [&](const auto& c) { return c->Name() == buddy; });
        if (target == controls_.end()) {
            throw std::runtime_error("the label " + std::string(control->Name()) +
                                     " names no control of the window: " + std::string(buddy));
        }
        static_cast<QLabel*>(control->Impl().widget)->setBuddy((*target)->Impl().widget);
    }

    // The keyboard order: by tab order within each parent, parents in their
    // own tab order.
    std::vector<std::pair<std::vector<int>, QWidget*>> stops;
    for (const std::unique_ptr<Control>& control : controls_) {
        QWidget* widget = control->Impl().widget;
        if (control->Row().tabOrder >= 0 && (widget->focusPolicy() & Qt::TabFocus) != 0) {
            stops.emplace_back(TabPath(layout, control->Row()), widget);
        }
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
    }
    impl_->lastStop = stops.empty() ? nullptr : stops.back().second;
}

Form::~Form() {
    // The widgets go first, so that no event of their destruction reaches a
    // control handle that is already gone.
    impl_->widget.reset();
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
