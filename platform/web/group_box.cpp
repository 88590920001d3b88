// SPDX-License-Identifier: MIT
// A group box: a <fieldset>, titled by its <legend>.
#include "platform/web/dom.h"

#include <string>

namespace platform {

std::string GroupBox::Caption() const {
    return Impl()
        .element.call<web::val>("querySelector", web::val("legend"))["textContent"]
        .as<std::string>();
}

} // namespace platform
