// SPDX-License-Identifier: MIT
// A read-only text: an <output>, which a <label for> can name and which a
// screen reader announces with its value.
#include "platform/web/dom.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

namespace web {

const ControlKindTraits& StaticTextTraits() {
    static const ControlKindTraits traits = [] {
        ControlKindTraits kind;
        kind.tag = [](const ControlRow&) { return "output"; };
        kind.makeFace = [](const ControlRow& row,
                           backend::ControlImplPtr impl) -> std::unique_ptr<Control> {
            return std::make_unique<StaticText>(row, std::move(impl));
        };
        kind.setup = [](Control& control, int) {
            val& element = control.Impl().element;
            element.set("textContent", std::string(control.Row().text));
            if ((control.Row().flags & kSunken) != 0) {
                element.call<void>("setAttribute", val("data-sunken"), val(""));
            }
        };
        return kind;
    }();
    return traits;
}

} // namespace web

std::string StaticText::Caption() const {
    return Impl().element["textContent"].as<std::string>();
}

void StaticText::SetCaption(std::string_view text) {
    Impl().element.set("textContent", std::string(text));
}

} // namespace platform
