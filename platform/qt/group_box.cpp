// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QPainter>
#include <qdrawutil.h>

namespace platform {

namespace qt {

namespace {
constexpr int kTitleIndent = 8;
constexpr int kTitlePadding = 2;
} // namespace

GroupBoxWidget::GroupBoxWidget(QWidget* parent) : QGroupBox(parent) {}

void GroupBoxWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    QRect frame = rect();
    // Only the top edge moves, so the frame's upper line runs through the middle of the title: a
    // font height of 16 puts it at y = 8.
    frame.setTop(metrics.height() / 2);
    qDrawShadeRect(&painter, frame, palette(), /*sunken=*/true, /*lineWidth=*/1);

    const QString caption = title();
    // Without this return, the padding alone would still cut a 4-pixel gap into the frame.
    if (caption.isEmpty()) {
        return;
    }
    const QRect titleArea(kTitleIndent, 0, metrics.horizontalAdvance(caption) + 2 * kTitlePadding,
                          metrics.height());
    // Clears the frame line behind the title, so it must come after the frame and before the text.
    painter.fillRect(titleArea, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

} // namespace qt

// --- the face's GroupBox ---------------------------------------------------------

std::string GroupBox::Caption() const {
    // The cast is unchecked: the handle's widget must be a QGroupBox.
    return ToStdString(static_cast<const QGroupBox*>(Impl().widget)->title());
}

} // namespace platform
