#include "platform/label.h"

#include "platform/application.h"
#include "platform/strings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace platform {

namespace {

// A label reads as static text named by its caption; a label with a click
// handler reads as a link with a "press" action. The role is decided when asked,
// because handlers are bound after the label (and maybe its interface) exists.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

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
            Caption()->Click();
        }
    }

private:
    Label* Caption() const { return static_cast<Label*>(widget()); }
    bool Clickable() const { return static_cast<bool>(Caption()->OnClick); }
};

QAccessibleInterface* LabelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::Label") && object->isWidgetType()) {
        return new LabelAccessible(static_cast<Label*>(object));
    }
    return nullptr;
}

} // namespace

Label::Label(QWidget* parent) : QLabel(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LabelAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setTextFormat(Qt::PlainText);
}

std::string Label::Caption() const {
    return ToStdString(text());
}

void Label::SetCaption(std::string_view text) {
    setText(ToQString(text));
}

QColor Label::FontColor() const {
    return palette().color(QPalette::WindowText);
}

void Label::SetFontColor(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

void Label::Click() {
    if (OnClick) {
        Dispatch(OnClick);
    }
}

void Label::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (OnMouseEnter) {
        Dispatch(OnMouseEnter);
    }
}

void Label::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (OnMouseLeave) {
        Dispatch(OnMouseLeave);
    }
}

void Label::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        event->accept();
        // A click is a press and a release both on the label.
        if (rect().contains(event->position().toPoint())) {
            Click();
        }
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// Labels keep the sizes of the layout, which were made for a narrower font than
// the ones most systems substitute. A single line that would be cut off is
// drawn with its letters moved closer together, just enough to fit (at most
// two pixels per letter). Tightening the spacing keeps the font, and so its
// glyph cache; the decision is remembered until text, font or width change.
void Label::paintEvent(QPaintEvent* event) {
    const QString caption = text();
    const int available = contentsRect().width();
    if (caption != fittedText_ || font() != fittedFont_ || available != fittedWidth_) {
        fittedText_ = caption;
        fittedFont_ = font();
        fittedWidth_ = available;
        tightening_ = 0;
        if (!wordWrap() && caption.size() > 1 && !caption.contains(QLatin1Char('\n'))) {
            const int excess = fontMetrics().horizontalAdvance(caption) - available;
            if (excess > 0) {
                constexpr int kMostPerLetter = 2;
                const auto gaps = static_cast<int>(caption.size() - 1);
                tightening_ = std::min(kMostPerLetter, (excess + gaps - 1) / gaps);
            }
        }
    }
    if (tightening_ == 0) {
        QLabel::paintEvent(event);
        return;
    }
    QFont tight = font();
    tight.setLetterSpacing(QFont::AbsoluteSpacing, -tightening_);
    QPainter painter(this);
    painter.setFont(tight);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), caption);
}

} // namespace platform
