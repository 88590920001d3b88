// SPDX-License-Identifier: MIT
// Which language the window speaks: the user's interface languages decide,
// unless the command line (--lang) or SKARVEL_LANG names one.
#pragma once

#include "Unit1Texts.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The window's language for a language tag ("zh", "zh-Hans-CN", "en_US",
// "EN"), by its primary subtag; nothing for a language the window does not
// have.
std::optional<Language> LanguageOfTag(std::string_view tag);

// The code --lang takes for a language ("zh", "en").
std::string_view LanguageCode(Language language);

// What a setting outside the command line (SKARVEL_LANG, the page's ?lang=)
// asks for. Such a setting never keeps the window from opening: it takes any
// tag LanguageOfTag reads, and a value naming no language of the window is
// passed over with a warning, the user's interface languages deciding.
struct LanguageSetting {
    std::optional<Language> language; // nothing: follow the user's languages
    std::string warning;              // empty unless the value was passed over
};

// The setting's value (nullptr or empty: not set); `name` is what the warning
// calls the setting ("SKARVEL_LANG").
LanguageSetting ReadLanguageSetting(std::string_view name, const char* value);

// The language for the user's interface languages, most preferred first: the
// first one the window has; English when it has none of them.
Language ChooseLanguage(std::span<const std::string> preferred);

// What the command line of the window program asks for.
struct WindowOptions {
    // The language named by --lang or SKARVEL_LANG; nothing: follow the user's
    // interface languages.
    std::optional<Language> language;
    bool help = false;
    // Why SKARVEL_LANG was passed over; empty when it was not.
    std::string warning;
};

// The options of argv (argv[0] is the program) and the value of SKARVEL_LANG
// (nullptr when it is not set); --lang wins over SKARVEL_LANG. --lang takes
// only the codes "zh" and "en" and refuses anything else; SKARVEL_LANG is
// read by ReadLanguageSetting. Arguments that are not ours are left to the
// toolkit. An error is returned as its message. `settingName` is what the
// warning calls the setting, for one that stands for SKARVEL_LANG (the
// page's "?lang").
std::variant<WindowOptions, std::string>
ParseWindowOptions(std::span<const char* const> argv, const char* environmentLanguage,
                   std::string_view settingName = "SKARVEL_LANG");

// The text of skarvel --help.
std::string_view WindowUsage();
