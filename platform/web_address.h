// SPDX-License-Identifier: MIT
// Which web addresses the platform may hand to the desktop (OpenWebAddress):
// toolkit-free, internal to the platform.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The address with its scheme in lower case when it is an https URL with a
// host, no user information and an optional numeric port, written in
// printable ASCII with nothing that must be percent-encoded; empty otherwise.
std::string CheckedHttpsAddress(std::string_view address);

} // namespace platform
