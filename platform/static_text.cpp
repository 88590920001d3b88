/*
 * Draws a sunken label and converts its captions to and from Qt strings; PlainText stops HTML-like
 * captions rendering as rich text.
 */
#include "platform/static_text.h"

#include "platform/strings.h"

namespace platform {

StaticText::StaticText(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setTextFormat(Qt::PlainText);
}

std::string StaticText::Caption() const {
    return ToStdString(text());
}

void StaticText::SetCaption(std::string_view text) {
    setText(ToQString(text));
}

} // namespace platform
