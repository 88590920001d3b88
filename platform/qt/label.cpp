// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace qt {

namespace {

// A label reads as static text named by its caption; a label with a click
// handler reads as a link with a "press" action. The role is decided when asked,
// because handlers are bound after the label (and maybe its interface) exists.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(LabelWidget* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        return Clickable() ? QAccessible::Link : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? Caption()->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State current = QAccessibleWidget::state();
        current.linked = Clickable();
        return current;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && Caption()->buddy() != nullptr) {
            if (QAccessibleInterface* buddy =
                    QAccessible::queryAccessibleInterface(Caption()->buddy())) {
                found.append({buddy, QAccessible::Labelled});
            }
        }
        return found;
    }

    QStringList actionNames() const override {
        return Clickable() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && Clickable()) {
            Caption()->Face().Click();
        }
    }

private:
    LabelWidget* Caption() const { return static_cast<LabelWidget*>(widget()); }
    bool Clickable() const { return static_cast<bool>(Caption()->Face().OnClick); }
};

QAccessibleInterface* LabelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::qt::LabelWidget") && object->isWidgetType()) {
        return new LabelAccessible(static_cast<LabelWidget*>(object));
    }
    return nullptr;
}

} // namespace

LabelWidget::LabelWidget(Label& face, QWidget* parent) : QLabel(parent), face_(face) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LabelAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setTextFormat(Qt::PlainText);
}

void LabelWidget::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (face_.OnMouseEnter) {
        Dispatch(face_.OnMouseEnter);
    }
}

void LabelWidget::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (face_.OnMouseLeave) {
        Dispatch(face_.OnMouseLeave);
    }
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        // A click is a press and a release both on the label.
        if (rect().contains(event->position().toPoint())) {
            face_.Click();
        }
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// A link that has the keyboard focus opens with Enter or Space, the way a
// click does.
void LabelWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool opens = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (opens && event->modifiers() == Qt::NoModifier && face_.OnClick) {
        event->accept();
        face_.Click();
        return;
    }
    QLabel::keyPressEvent(event);
}

QRect LabelWidget::FocusFrame() const {
    // The caption's extent, one pixel out, but never beyond the label.
    const QRect caption =
        fontMetrics().boundingRect(contentsRect(), static_cast<int>(alignment()), text());
    return caption.adjusted(-1, 0, 1, 0).intersected(rect());
}

namespace {

// Whether a caption fits a width: its advance, and its ink with a blank
// column to spare, so that the last letter does not touch the edge.
bool Fits(const QFont& font, const QString& caption, int available) {
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(caption) <= available &&
           metrics.boundingRect(caption).right() <= available - 1;
}

// The font that fits a one-line caption into a width it would overflow. The
// glyphs are first made narrower, in steps down to four fifths of their width,
// and placed on whole pixels (full hinting), which keeps at least one blank
// column between letters: moving the letters closer instead would make
// narrow neighbours such as "[" and "m" touch. Only what is still too wide
// then gets its letters moved closer, at most two pixels each.
QFont FittingFont(const QFont& font, const QString& caption, int available) {
    QFont fitted(font);
    fitted.setHintingPreference(QFont::PreferFullHinting);
    constexpr int kNarrowestStretch = 80;
    constexpr int kStretchStep = 5;
    // Each width tried is a font of its own to load; start at the step that
    // the plain proportion of the widths gives.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(caption);
    const int estimate =
        natural > 0
            ? static_cast<int>(std::ceil(100 * available / natural / kStretchStep)) * kStretchStep
            : int{QFont::Unstretched};
    const int widest = std::clamp(estimate, kNarrowestStretch, int{QFont::Unstretched});
    for (int stretch = widest; stretch >= kNarrowestStretch; stretch -= kStretchStep) {
        fitted.setStretch(stretch);
        if (Fits(fitted, caption, available)) {
            return fitted;
        }
    }
    const int excess =
        static_cast<int>(std::ceil(QFontMetricsF(fitted).horizontalAdvance(caption))) - available;
    constexpr int kMostPerLetter = 2;
    const auto gaps = static_cast<int>(caption.size() - 1);
    fitted.setLetterSpacing(QFont::AbsoluteSpacing,
                            -std::min(kMostPerLetter, (excess + gaps - 1) / gaps));
    return fitted;
}

} // namespace

// Labels keep the sizes of the layout, which were made for a narrower font than
// the ones most systems substitute. A single line that would be cut off is
// drawn in a font made to fit (FittingFont); the decision is remembered until
// text, font or width change.
void LabelWidget::paintEvent(QPaintEvent* event) {
    const QString caption = text();
    const int available = contentsRect().width();
    if (caption != fittedText_ || font() != fittedFont_ || available != fittedWidth_) {
        fittedText_ = caption;
        fittedFont_ = font();
        fittedWidth_ = available;
        drawnFont_.reset();
        if (!wordWrap() && caption.size() > 1 && !caption.contains(QLatin1Char('\n')) &&
            !Fits(font(), caption, available)) {
            drawnFont_ = FittingFont(font(), caption, available);
        }
    }
    if (!drawnFont_) {
        QLabel::paintEvent(event);
    } else {
        QPainter painter(this);
        painter.setFont(*drawnFont_);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(contentsRect(), static_cast<int>(alignment()), caption);
    }
    if (hasFocus()) {
        QStylePainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = FocusFrame();
        frame.backgroundColor = palette().color(backgroundRole());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
}

} // namespace qt

// --- the face's Label ------------------------------------------------------------

std::string Label::Caption() const {
    return ToStdString(static_cast<const QLabel*>(Impl().widget)->text());
}

void Label::SetCaption(std::string_view text) {
    static_cast<QLabel*>(Impl().widget)->setText(ToQString(text));
}

Color Label::FontColor() const {
    const QColor colour = Impl().widget->palette().color(QPalette::WindowText);
    return Color{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                 static_cast<std::uint8_t>(colour.blue())};
}

void Label::SetFontColor(Color colour) {
    QWidget* widget = Impl().widget;
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, QColor(colour.red, colour.green, colour.blue));
    widget->setPalette(colours);
}

} // namespace platform
