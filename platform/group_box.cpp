/*
 * Paints a group box in layers: the etched frame first, then a background patch over its top line,
 * then the caption on that patch.
 */
#include "platform/group_box.h"

#include <QPainter>
#include <qdrawutil.h>

namespace platform {

namespace {
constexpr int kTitleIndent = 8;
constexpr int kTitlePadding = 2;
} // namespace

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {}

void GroupBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    QRect frame = rect();
    // The top line runs through the middle of the title's height, so a 16-pixel-high font puts it
    // at y = 8.
    frame.setTop(metrics.height() / 2);
    qDrawShadeRect(&painter, frame, palette(), /*sunken=*/true, /*lineWidth=*/1);

    const QString caption = title();
    if (caption.isEmpty()) {
        return;
    }
    const QRect titleArea(kTitleIndent, 0, metrics.horizontalAdvance(caption) + 2 * kTitlePadding,
                          metrics.height());
    // Without this patch the frame line would run through the caption.
    painter.fillRect(titleArea, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

} // namespace platform
