// SPDX-License-Identifier: MIT
#include "WindowLanguage.h"

#include "calc/ascii.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace {

// Turns language tags, the --lang option and an environment value into one of the window's
// languages. A single table pairs each language with its primary subtag, and the lookups in both
// directions scan it. Settings and the user's preferred tags are matched loosely by primary
// subtag, while a --lang value must equal a code exactly. The environment value is read only when
// the command line named no language.
struct Code {
    std::string_view primary;
    Language language;
};
// A new language needs a row here: without one no tag selects it and LanguageCode throws for it.
// The messages and the usage text spell out zh and en separately.
constexpr std::array<Code, 2> kCodes = {{
    {"zh", Language::SimplifiedChinese},
    {"en", Language::English},
}};

constexpr std::string_view kLangOption = "--lang";

std::string UnknownLanguage(std::string_view where, std::string_view value) {
    return std::string(where) + ": unknown language \"" + std::string(value) + "\" (use zh or en)";
}

constexpr std::string_view kPassedOver = "; following the system's languages";

} // namespace

std::optional<Language> LanguageOfTag(std::string_view tag) {
    // Cuts at the first separator, so "zh_TW.UTF-8" gives "zh". With no separator the whole tag is
    // kept, so "english" matches no row.
    const std::string_view primary = tag.substr(0, tag.find_first_of("-_.@"));
    for (const Code& code : kCodes) {
        if (skarvel::EqualsIgnoringAsciiCase(primary, code.primary)) {
            return code.language;
        }
    }
    return std::nullopt;
}

std::string_view LanguageCode(Language language) {
    for (const Code& code : kCodes) {
        if (code.language == language) {
            return code.primary;
        }
    }
    throw std::out_of_range("no code for this language");
}

Language ChooseLanguage(std::span<const std::string> preferred) {
    // Tags naming neither language are skipped: "fr", "zh-CN", "en" gives Simplified Chinese.
    for (const std::string& tag : preferred) {
        if (const std::optional<Language> language = LanguageOfTag(tag)) {
            return *language;
        }
    }
    return Language::English;
}

LanguageSetting ReadLanguageSetting(std::string_view name, const char* value) {
    LanguageSetting setting;
    // The null test must come first, before the value is read. Unset and empty both return without
    // a warning.
    if (value == nullptr || *value == '\0') {
        return setting;
    }
    setting.language = LanguageOfTag(value);
    if (!setting.language) {
        setting.warning = UnknownLanguage(name, value) + std::string(kPassedOver);
    }
    return setting;
}

namespace {

// Only the two codes themselves: a value such as "zh_TW" or "english" is
// more likely a mistake than a wish.
std::optional<Language> LanguageOfValue(std::string_view value) {
    for (const Code& code : kCodes) {
        if (value == code.primary) {
            return code.language;
        }
    }
    return std::nullopt;
}

} // namespace

std::variant<WindowOptions, std::string> ParseWindowOptions(std::span<const char* const> argv,
                                                            const char* environmentLanguage,
                                                            std::string_view settingName) {
    WindowOptions options;
    for (std::size_t i = 1; i < argv.size() && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        std::string_view value;
        if (argument == kLangOption) {
            if (i + 1 >= argv.size() || argv[i + 1] == nullptr) {
                return std::string("--lang needs a language (zh or en)");
            }
            // Advancing i consumes the value, so "--lang --help" is refused as an unknown language
            // instead of showing the help.
            value = argv[++i];
        } else if (argument.starts_with(std::string(kLangOption) + "=")) {
            // The extra 1 skips the "="; "--lang=" leaves an empty value, which is refused below.
            value = argument.substr(kLangOption.size() + 1);
        } else {
            continue;
        }
        // A repeated --lang overwrites the earlier one, but a wrong value ends the parse at once,
        // even after --help.
        options.language = LanguageOfValue(value);
        if (!options.language) {
            return UnknownLanguage(kLangOption, value);
        }
    }
    // The command line wins: a wrong SKARVEL_LANG does not matter then.
    if (!options.language) {
        LanguageSetting setting = ReadLanguageSetting(settingName, environmentLanguage);
        options.language = setting.language;
        options.warning = std::move(setting.warning);
    }
    return options;
}

std::string_view WindowUsage() {
    return "Usage: skarvel [--lang zh|en]\n"
           "Standard torque and torque variation of preloaded ball screws.\n"
           "\n"
           "  --lang zh|en  show the window in Simplified Chinese (zh) or English (en)\n"
           "  -h, --help    show this help and exit\n"
           "\n"
           "Without --lang the window follows SKARVEL_LANG (a language tag such as zh,\n"
           "zh-CN or en_GB; one naming neither language is passed over with a warning),\n"
           "else the user's interface language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG):\n"
           "Chinese for any Chinese, English otherwise.\n";
}
