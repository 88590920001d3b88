// SPDX-License-Identifier: MIT
// A read-only text: an <output>, which a <label for> can name and which a
// screen reader announces with its value.
#include "platform/web/dom.h"

#include <string>

namespace platform {

std::string StaticText::Caption() const {
    return Impl().element["textContent"].as<std::string>();
}

void StaticText::SetCaption(std::string_view text) {
    Impl().element.set("textContent", std::string(text));
}

} // namespace platform
