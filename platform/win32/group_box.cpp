// SPDX-License-Identifier: MIT
// The group box: a native BUTTON window drawn as a titled frame behind the
// controls of its group (which are the window's children, see form.cpp).
#include "platform/win32/control.h"

#include <string>

namespace platform {

namespace backend {

const ControlKindTraits kGroupBoxTraits = [] {
    ControlKindTraits kind;
    kind.windowClass = L"BUTTON";
    kind.style = [](const ControlRow&) -> DWORD { return BS_GROUPBOX; };
    kind.makeFace = [](const ControlRow& row, ControlImplPtr impl) -> std::unique_ptr<Control> {
        return std::make_unique<GroupBox>(row, std::move(impl));
    };
    kind.describe = [](const Control&, AccessibleFacts& facts) {
        facts.role = ROLE_SYSTEM_GROUPING;
    };
    return kind;
}();

} // namespace backend

std::string GroupBox::Caption() const {
    return win32::WindowText(Impl().hwnd);
}

} // namespace platform
