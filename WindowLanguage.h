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

// The code --lang and SKARVEL_LANG take for a language ("zh", "en").
std::string_view LanguageCode(Language language);

// The language for the user's interface languages, most preferred first: the
// first one the window has; English when it has none of them.
Language ChooseLanguage(std::span<const std::string> preferred);

// What the command line of the window program asks for.
struct WindowOptions {
    // The language named by --lang or SKARVEL_LANG; nothing: follow the user's
    // interface languages.
    std::optional<Language> language;
    bool help = false;
};

// The options of argv (argv[0] is the program) and the value of SKARVEL_LANG
// (nullptr when it is not set); --lang wins over SKARVEL_LANG. Arguments that
// are not ours are left to the toolkit. An error is returned as its message.
std::variant<WindowOptions, std::string> ParseWindowOptions(std::span<const char* const> argv,
                                                            const char* environmentLanguage);

// The text of skarvel --help.
std::string_view WindowUsage();
