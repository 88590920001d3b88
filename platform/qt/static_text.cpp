// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>

#include <algorithm>

namespace platform {

namespace qt {

namespace {

// A read-only display reads as static text named by its label, with the text
// it shows as its value and as its text content. (Qt's own interface of a
// label takes the shown text as the name, so "32.5" alone would be announced.)
class StaticTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StaticTextAccessible(QLabel* display)
        : QAccessibleWidget(display, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Shown();
        }
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return Shown();
        }
        return QAccessibleWidget::text(kind);
    }

    // The text content: the shown text, which the user can neither select
    // nor edit.
    QString text(int startOffset, int endOffset) const override {
        const QString shown = Shown();
        const int start = std::clamp(startOffset, 0, static_cast<int>(shown.size()));
        const int end = std::clamp(endOffset, start, static_cast<int>(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }
    // Where a character is on the screen: the text starts at the left of the
    // frame's contents and is centred vertically, one line.
    QRect characterRect(int offset) const override {
        const QString shown = Shown();
        if (offset < 0 || offset >= shown.size()) {
            return {};
        }
        const QFontMetrics metrics = widget()->fontMetrics();
        const QRect area = Display()->contentsRect();
        const int left = area.left() + metrics.horizontalAdvance(shown.left(offset));
        const int top = area.top() + (area.height() - metrics.height()) / 2;
        const QRect local(left, top, metrics.horizontalAdvance(shown.at(offset)), metrics.height());
        return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QString shown = Shown();
        for (int i = 0; i < shown.size(); ++i) {
            if (characterRect(i).contains(point)) {
                return i;
            }
        }
        return -1;
    }

private:
    QLabel* Display() const { return static_cast<QLabel*>(widget()); }
    QString Shown() const { return Display()->text(); }
};

QAccessibleInterface* StaticTextAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::qt::StaticTextWidget") && object->isWidgetType()) {
        return new StaticTextAccessible(static_cast<QLabel*>(object));
    }
    return nullptr;
}

} // namespace

StaticTextWidget::StaticTextWidget(QWidget* parent) : QLabel(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(StaticTextAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setTextFormat(Qt::PlainText);
}

} // namespace qt

// --- the face's StaticText -------------------------------------------------------

std::string StaticText::Caption() const {
    return ToStdString(static_cast<const QLabel*>(Impl().widget)->text());
}

void StaticText::SetCaption(std::string_view text) {
    auto* display = static_cast<QLabel*>(Impl().widget);
    const QString before = display->text();
    display->setText(ToQString(text));
    // The display is named by its label, so Qt announces no change of the
    // name; a screen reader learns of the new text as a change of the text.
    if (QAccessible::isActive() && display->text() != before) {
        QAccessibleTextUpdateEvent event(display, 0, before, display->text());
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace platform
