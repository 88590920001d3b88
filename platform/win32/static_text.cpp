// SPDX-License-Identifier: MIT
// The static text: a native STATIC window showing a text the program sets,
// in a sunken frame when its row asks for one.
#include "platform/win32/control.h"

#include <string>
#include <string_view>

namespace platform {

namespace backend {

const ControlKindTraits kStaticTextTraits = [] {
    ControlKindTraits kind;
    kind.style = [](const ControlRow& row) -> DWORD {
        return SS_LEFTNOWORDWRAP | SS_NOPREFIX | ((row.flags & kSunken) != 0 ? SS_SUNKEN : 0);
    };
    kind.makeFace = [](const ControlRow& row, ControlImplPtr impl) -> std::unique_ptr<Control> {
        return std::make_unique<StaticText>(row, std::move(impl));
    };
    // What it shows is its value.
    kind.describe = [](const Control& control, AccessibleFacts& facts) {
        facts.role = ROLE_SYSTEM_STATICTEXT;
        facts.value = control.DisplayedText();
        facts.hasValue = true;
    };
    return kind;
}();

} // namespace backend

std::string StaticText::Caption() const {
    return win32::WindowText(Impl().hwnd);
}

void StaticText::SetCaption(std::string_view text) {
    win32::SetWindowTextUtf8(Impl().hwnd, text);
}

} // namespace platform
