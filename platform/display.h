// Whether a window can be opened at all, decided before the Qt application
// object exists: Qt's own answer to a missing display is an abort with a core
// dump, which tells the user nothing.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Why no window system can be reached from here ("no display: ..."), or nothing
// when a window can be opened (or when only trying will tell). Reads the
// environment and Qt's "-platform" command-line option.
std::optional<std::string> DisplayUnavailableReason(int argc, const char* const* argv);

} // namespace platform
