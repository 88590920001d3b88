// SPDX-License-Identifier: MIT
// The user's interface languages as Windows keeps them: the languages set in
// Settings > Time & language, first choice first, as BCP 47 names ("zh-CN",
// "en-US"). Wine answers from LANG / LC_ALL.
#include "platform/win32/win32.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

std::vector<std::string> UserLanguages() {
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) {
        return {};
    }
    // A list of names, each ended by a NUL, the list by one more.
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
        return {};
    }
    std::vector<std::string> languages;
    for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
        const std::size_t end = names.find(L'\0', at);
        languages.push_back(win32::Narrow(std::wstring_view(names).substr(at, end - at)));
        at = end == std::wstring::npos ? names.size() : end + 1;
    }
    return languages;
}

std::optional<PageLanguageSetting> PageLanguage() {
    // A window on the desktop has no page address.
    return std::nullopt;
}

} // namespace platform
