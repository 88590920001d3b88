// SPDX-License-Identifier: MIT
// The rules a window is built by from its layout table, the same on every
// backend: what a layout must not get wrong, the keyboard order, which rows
// keep the window's font, and what a screen reader announces for each row.
#include "platform/platform.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace {

bool Names(const ControlRow& row, std::string_view name) {
    return row.name == name;
}

// The group box of that name before the row at `index`, or nullptr.
const ControlRow* GroupBefore(std::span<const ControlRow> rows, std::size_t index,
                              std::string_view name) {
    for (std::size_t i = 0; i < index && i < rows.size(); ++i) {
        if (rows[i].kind == ControlKind::GroupBox && Names(rows[i], name)) {
            return &rows[i];
        }
    }
    return nullptr;
}

// A caption without the colon that ends it ("导程：" names the field "导程").
std::string WithoutTrailingColon(std::string_view text) {
    for (const std::string_view colon : {std::string_view("\uFF1A"), std::string_view(":")}) {
        if (text.size() >= colon.size() && text.substr(text.size() - colon.size()) == colon) {
            text.remove_suffix(colon.size());
            break;
        }
    }
    return std::string(text);
}

// A unit without the brackets it is written in ("[mm]" is read as "mm").
std::string WithoutBrackets(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    return std::string(text);
}

bool IsUnitLabel(const ControlRow& row) {
    return (row.flags & kUnit) != 0;
}

// The label of the layout that names row, as its name or as its unit.
const ControlRow* NamingLabel(const Layout& layout, const ControlRow& row, bool unit) {
    for (const ControlRow& label : layout.controls) {
        if (label.kind == ControlKind::Label && !label.focusControl.empty() &&
            label.focusControl == row.name && IsUnitLabel(label) == unit) {
            return &label;
        }
    }
    return nullptr;
}

} // namespace

void CheckLayout(const Layout& layout) {
    const std::span<const ControlRow> rows = layout.controls;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlRow& row = rows[i];
        if (!row.parent.empty() && GroupBefore(rows, i, row.parent) == nullptr) {
            throw std::runtime_error(
                "the control " + std::string(row.name) +
                " names no group box before it as its parent: " + std::string(row.parent));
        }
        if (row.kind == ControlKind::Picture && row.picture.empty() && row.drawing == nullptr) {
            throw std::runtime_error("the picture " + std::string(row.name) + " has no data");
        }
        const std::string_view named = row.focusControl;
        if (row.kind == ControlKind::Label && !named.empty() &&
            std::none_of(rows.begin(), rows.end(),
                         [&](const ControlRow& r) { return Names(r, named); })) {
            throw std::runtime_error("the label " + std::string(row.name) +
                                     " names no control of the window: " + std::string(named));
        }
    }
    const std::span<const CommandRow> commands = layout.commands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Shortcut& key = commands[i].shortcut;
        // A shortcut without Ctrl or Alt would take a letter the user types.
        if (key.key < 'A' || key.key > 'Z' || !(key.control || key.alt)) {
            throw std::runtime_error("the command " + std::string(commands[i].name) +
                                     " has no shortcut of a letter with Ctrl or Alt");
        }
        for (std::size_t j = 0; j < i; ++j) {
            const Shortcut& other = commands[j].shortcut;
            if (commands[j].name == commands[i].name ||
                (other.key == key.key && other.control == key.control && other.shift == key.shift &&
                 other.alt == key.alt)) {
                throw std::runtime_error("the commands " + std::string(commands[j].name) + " and " +
                                         std::string(commands[i].name) +
                                         " share a name or a shortcut");
            }
        }
    }
}

std::vector<std::size_t> KeyboardOrder(const Layout& layout) {
    const std::span<const ControlRow> rows = layout.controls;
    // Where a row stands: its tab order and those of the group boxes around
    // it, from the window down, each with its row's index, so that rows of
    // the same tab order keep the table's order and a group's controls stay
    // with their group.
    using Path = std::vector<std::pair<int, std::size_t>>;
    std::vector<Path> paths(rows.size());
    std::vector<std::size_t> reached;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Path path{{rows[i].tabOrder, i}};
        bool inOrder = rows[i].tabOrder >= 0;
        std::size_t at = i;
        // Parents come before their rows, so the walk ends; a layout that
        // does not say so is not in the order beyond its own row.
        while (inOrder && !rows[at].parent.empty()) {
            const ControlRow* group = GroupBefore(rows, at, rows[at].parent);
            if (group == nullptr || group->tabOrder < 0) {
                inOrder = false;
                break;
            }
            at = static_cast<std::size_t>(group - rows.data());
            path.insert(path.begin(), {group->tabOrder, at});
        }
        if (inOrder) {
            paths[i] = std::move(path);
            reached.push_back(i);
        }
    }
    std::stable_sort(reached.begin(), reached.end(),
                     [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });

    std::vector<std::size_t> order;
    std::vector<bool> placed(rows.size(), false);
    const auto add = [&](std::size_t i) {
        if (!placed[i]) {
            placed[i] = true;
            order.push_back(i);
        }
    };
    for (const std::size_t control : reached) {
        for (std::size_t label = 0; label < rows.size(); ++label) {
            if (rows[label].kind == ControlKind::Label && !IsUnitLabel(rows[label]) &&
                !rows[label].focusControl.empty() &&
                rows[label].focusControl == rows[control].name) {
                add(label);
            }
        }
        add(control);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        add(i);
    }
    return order;
}

bool InheritsWindowFont(const FontSpec& font) {
    return font.family.empty() && font.points == 0 && !font.underline;
}

std::string AccessibleName(const Layout& layout, const ControlRow& row) {
    if (!row.accessibleName.empty()) {
        return std::string(row.accessibleName);
    }
    if (const ControlRow* label = NamingLabel(layout, row, false)) {
        return label->accessibleName.empty() ? WithoutTrailingColon(label->text)
                                             : std::string(label->accessibleName);
    }
    if (row.kind == ControlKind::Label || row.kind == ControlKind::GroupBox) {
        return WithoutTrailingColon(row.text);
    }
    return {};
}

std::string AccessibleDescription(const Layout& layout, const ControlRow& row) {
    if (!row.accessibleDescription.empty()) {
        return std::string(row.accessibleDescription);
    }
    if (const ControlRow* unit = NamingLabel(layout, row, true)) {
        return WithoutBrackets(unit->text);
    }
    return {};
}

} // namespace platform
