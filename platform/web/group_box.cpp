// SPDX-License-Identifier: MIT
// A group box: a <fieldset>, titled by its <legend>.
#include "platform/web/dom.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

namespace web {

// Supplies the callbacks that create a group box's element, face object and title, and reads the
// caption back from the page itself, so setup must have run before Caption is called.
const ControlKindTraits& GroupBoxTraits() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const ControlKindTraits traits = [] {
        ControlKindTraits kind;
        kind.tag = [](const ControlRow&) { return "fieldset"; };
        kind.makeFace = [](const ControlRow& row,
                           backend::ControlImplPtr impl) -> std::unique_ptr<Control> {
            return std::make_unique<GroupBox>(row, std::move(impl));
        };
        kind.setup = [](Control& control, int) {
            val legend = CreateElement("legend");
            // Set as text, not markup: a "<" in the row's text shows as typed.
            legend.set("textContent", std::string(control.Row().text));
            control.Impl().element.call<void>("appendChild", legend);
        };
        kind.focusable = false;
        return kind;
    }();
    return traits;
}

} // namespace web

std::string GroupBox::Caption() const {
    // Takes the first legend in document order, so the box's own must come before that of any
    // group box nested inside it.
    return Impl()
        .element.call<web::val>("querySelector", web::val("legend"))["textContent"]
        .as<std::string>();
}

} // namespace platform
