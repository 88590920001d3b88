// SPDX-License-Identifier: MIT
// Which web addresses the platform may hand to the desktop.
#include "platform/web_address.h"

#include "calc/ascii.h"

#include <cstddef>

namespace platform {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Printable ASCII that may stand in a URL as it is: no space, no control
// character, nothing beyond ASCII, none of the characters that must be
// percent-encoded, and "%" only as the start of an escape.
bool IsStrictUrlText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c <= ' ' || c >= '\x7f') {
            return false;
        }
        switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        case '%':
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// A host name (letters, digits, "-", ".") or a bracketed IPv6 address.
bool IsHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return false;
        }
        for (const char c : host.substr(1, host.size() - 2)) {
            if (!IsHexDigit(c) && c != ':' && c != '.') {
                return false;
            }
        }
        return true;
    }
    for (const char c : host) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string CheckedHttpsAddress(std::string_view address) {
    constexpr std::string_view kScheme = "https://";
    if (address.size() < kScheme.size() || !IsStrictUrlText(address)) {
        return {};
    }
    if (!skarvel::EqualsIgnoringAsciiCase(address.substr(0, kScheme.size()), kScheme)) {
        return {};
    }
    const std::string_view rest = address.substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        return {};
    }
    std::string_view host = authority;
    // A port follows the last ":" that is not inside an IPv6 address.
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        for (const char c : port) {
            if (!IsDigit(c)) {
                return {};
            }
        }
        host = authority.substr(0, colon);
    }
    if (!IsHost(host)) {
        return {};
    }
    return std::string(kScheme) + std::string(rest);
}

} // namespace platform
