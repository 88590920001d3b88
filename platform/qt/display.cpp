// SPDX-License-Identifier: MIT
#include "platform/platform.h"

#include <QtGlobal>

#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view{value};
}

// The platform plugins Qt will try, as a ";"-separated list.
std::string RequestedPlatforms(int argc, const char* const* argv) {
    std::string platforms{Environment("QT_QPA_PLATFORM")};
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg{argv[i]};
        if (arg == "-platform" || arg == "--platform") {
            platforms = argv[i + 1];
        }
    }
    return platforms;
}

} // namespace

std::optional<std::string> DisplayUnavailableReason(int argc, const char* const* argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const bool haveX11 = !Environment("DISPLAY").empty();
    const bool haveWayland = !Environment("WAYLAND_DISPLAY").empty();
    std::string platforms = RequestedPlatforms(argc, argv);
    if (platforms.empty()) {
        // Qt's default on this kind of system: X11, or Wayland in a Wayland session.
        platforms = "xcb;wayland";
    }
    std::string_view rest{platforms};
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        entry = entry.substr(0, entry.find(':')); // "name:option=value"
        if (entry.empty()) {
            continue;
        }
        if (entry == "xcb") {
            if (haveX11) {
                return std::nullopt;
            }
        } else if (entry.starts_with("wayland")) {
            if (haveWayland) {
                return std::nullopt;
            }
        } else {
            // offscreen, minimal, vnc, eglfs, linuxfb...: no display server needed,
            // or one that only the plugin itself can look for.
            return std::nullopt;
        }
    }
    return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#else
    (void)argc;
    (void)argv;
    return std::nullopt;
#endif
}

} // namespace platform
