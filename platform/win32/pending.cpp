// SPDX-License-Identifier: MIT
// Not yet painted or announced by this backend: the marks, descriptions,
// tool tips and the clipboard. Replaced by the backend's own files.
#include "platform/platform.h"

#include <stdexcept>

namespace platform {

void Control::DescriptionChanged() {}
void Control::ToolTipChanged() {}
void Picture::MarkChanged() {}

void CopyToClipboard(std::string_view) {
    throw std::runtime_error("this window cannot use the clipboard yet");
}

} // namespace platform
