// SPDX-License-Identifier: MIT
// Letter case the way names are compared here (file name endings, encoding
// names, class names, sheet and column names, language tags, the scheme of an
// address): only the ASCII letters A to Z fold, whatever the process locale,
// so that no locale (a Turkish one, say) changes which names match.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace skarvel {

constexpr char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
    return lowered;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

} // namespace skarvel
