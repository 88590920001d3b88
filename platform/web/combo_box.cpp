// SPDX-License-Identifier: MIT
// The class list: a <select>. Its change event is the user's pick; the
// program's changes of the options or the selection fire none.
#include "platform/web/dom.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

namespace web {

void ListenToComboBox(ComboBox& combo) {
    backend::ControlImpl& impl = combo.Impl();
    impl.registration = Listen(impl.element, {"change"}, [&combo](const std::string&, const val&) {
        if (combo.OnChange) {
            Dispatch(combo.OnChange);
        }
    });
}

const ControlKindTraits& ComboBoxTraits() {
    static const ControlKindTraits traits = [] {
        ControlKindTraits kind;
        kind.tag = [](const ControlRow&) { return "select"; };
        kind.makeFace = [](const ControlRow& row,
                           backend::ControlImplPtr impl) -> std::unique_ptr<Control> {
            return std::make_unique<ComboBox>(row, std::move(impl));
        };
        kind.setup = [](Control& control, int) {
            ListenToComboBox(static_cast<ComboBox&>(control));
        };
        return kind;
    }();
    return traits;
}

} // namespace web

void ComboBox::Clear() {
    Impl().element["options"].set("length", 0);
}

void ComboBox::AddItem(std::string_view text) {
    const std::string item(text);
    web::val option = web::val::global("Option").new_(item, item);
    Impl().element.call<void>("add", option);
}

int ComboBox::Count() const {
    return Impl().element["options"]["length"].as<int>();
}

std::string ComboBox::Item(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return Impl().element["options"][index]["text"].as<std::string>();
}

int ComboBox::ItemIndex() const {
    return Impl().element["selectedIndex"].as<int>();
}

void ComboBox::SetItemIndex(int index) {
    // Out of range selects nothing, as -1 does.
    Impl().element.set("selectedIndex", index >= 0 && index < Count() ? index : -1);
}

} // namespace platform
