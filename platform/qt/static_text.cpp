// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

namespace platform {

namespace qt {

StaticTextWidget::StaticTextWidget(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

} // namespace qt

// --- the face's StaticText -------------------------------------------------------

StaticText::StaticText(const ControlRow& row, std::unique_ptr<backend::ControlImpl> impl)
    : Control(row, std::move(impl)) {}

std::string StaticText::Caption() const {
    return ToStdString(static_cast<const QLabel*>(Impl().widget)->text());
}

void StaticText::SetCaption(std::string_view text) {
    static_cast<QLabel*>(Impl().widget)->setText(ToQString(text));
}

} // namespace platform
