// SPDX-License-Identifier: MIT
// The face's controls where they do not talk to a toolkit: their making and
// ending (the backend's state goes through the deleter its backend defines),
// and the events and values that follow from other members.
#include "platform/platform.h"

#include <string>
#include <utility>

namespace platform {

Control::Control(const ControlRow& row, backend::ControlImplPtr impl)
    : row_(row), impl_(std::move(impl)) {}

Control::~Control() = default;

Edit::Edit(const ControlRow& row, backend::ControlImplPtr impl) : Control(row, std::move(impl)) {}

StaticText::StaticText(const ControlRow& row, backend::ControlImplPtr impl)
    : Control(row, std::move(impl)) {}

Label::Label(const ControlRow& row, backend::ControlImplPtr impl) : Control(row, std::move(impl)) {}

ComboBox::ComboBox(const ControlRow& row, backend::ControlImplPtr impl)
    : Control(row, std::move(impl)) {}

GroupBox::GroupBox(const ControlRow& row, backend::ControlImplPtr impl)
    : Control(row, std::move(impl)) {}

Picture::Picture(const ControlRow& row, backend::ControlImplPtr impl)
    : Control(row, std::move(impl)) {}

// What each kind shows is what its own members read.
std::string Control::DisplayedText() const {
    return {};
}

std::string Edit::DisplayedText() const {
    return Text();
}

std::string StaticText::DisplayedText() const {
    return Caption();
}

std::string Label::DisplayedText() const {
    return Caption();
}

std::string ComboBox::DisplayedText() const {
    return Text();
}

std::string GroupBox::DisplayedText() const {
    return Caption();
}

char32_t FilteredKey(Edit& edit, char32_t key) {
    if (!edit.OnKeyPress) {
        return key;
    }
    bool handled = false;
    Dispatch([&] {
        edit.OnKeyPress(key);
        handled = true;
    });
    return handled ? key : 0;
}

void Label::Click() {
    if (OnClick) {
        Dispatch(OnClick);
    }
}

std::string ComboBox::Text() const {
    const int index = ItemIndex();
    return index < 0 ? std::string() : Item(index);
}

} // namespace platform
