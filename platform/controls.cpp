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

void Control::SetDescription(std::string text) {
    if (text != description_) {
        description_ = std::move(text);
        DescriptionChanged();
    }
}

void Control::SetToolTip(std::string text) {
    if (text != toolTip_) {
        toolTip_ = std::move(text);
        ToolTipChanged();
    }
}

void Picture::SetMark(PictureMark mark) {
    if (mark != mark_) {
        mark_ = std::move(mark);
        MarkChanged();
    }
}

void Command::Execute() {
    if (OnExecute) {
        Dispatch(OnExecute);
    }
}

MarkStyle MarkStyleOf(MarkLevel level) {
    // Okabe and Ito's blue and vermilion: apart for every kind of colour
    // vision, and dark enough on the table's pale fills.
    constexpr Color kBlue{0, 114, 178};
    constexpr Color kVermilion{213, 94, 0};
    switch (level) {
    case MarkLevel::Band:
        return {kBlue, 0, kBlue, 40};
    case MarkLevel::Offered:
        return {kBlue, 2, kBlue, 0};
    case MarkLevel::Picked:
        return {kVermilion, 3, kVermilion, 0};
    }
    return {};
}

std::string ShortcutText(const Shortcut& shortcut) {
    std::string text;
    if (shortcut.control) {
        text += "Ctrl+";
    }
    if (shortcut.alt) {
        text += "Alt+";
    }
    if (shortcut.shift) {
        text += "Shift+";
    }
    text += shortcut.key;
    return text;
}

std::string ComboBox::Text() const {
    const int index = ItemIndex();
    return index < 0 ? std::string() : Item(index);
}

} // namespace platform
