// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <qdrawutil.h>

namespace platform {

namespace qt {

namespace {
constexpr int kTitleIndent = 8;
constexpr int kTitlePadding = 2;
} // namespace

GroupBoxWidget::GroupBoxWidget(QWidget* parent) : QGroupBox(parent) {}

void GroupBoxWidget::paintEvent(QPaintEvent* event) {
    // A label in the box that changes its text has the box repaint what lies
    // beneath it, mostly away from the frame and the title: only what the
    // repaint reaches is drawn (the rest would be clipped away).
    const QRegion& repainted = event->region();
    const QFontMetrics metrics = fontMetrics();
    QRect frame = rect();
    frame.setTop(metrics.height() / 2);
    // The etched frame is two lines on each side.
    constexpr int kFrameLines = 2;
    const bool frameReached =
        repainted.intersects(QRect(frame.left(), frame.top(), frame.width(), kFrameLines)) ||
        repainted.intersects(
            QRect(frame.left(), frame.bottom() - kFrameLines + 1, frame.width(), kFrameLines)) ||
        repainted.intersects(QRect(frame.left(), frame.top(), kFrameLines, frame.height())) ||
        repainted.intersects(
            QRect(frame.right() - kFrameLines + 1, frame.top(), kFrameLines, frame.height()));
    const QString caption = title();
    const bool titleReached =
        !caption.isEmpty() && repainted.intersects(QRect(0, 0, width(), metrics.height()));
    if (!frameReached && !titleReached) {
        return;
    }
    QPainter painter(this);
    qDrawShadeRect(&painter, frame, palette(), /*sunken=*/true, /*lineWidth=*/1);
    if (!titleReached) {
        return;
    }
    const QRect titleArea(kTitleIndent, 0, metrics.horizontalAdvance(caption) + 2 * kTitlePadding,
                          metrics.height());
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
