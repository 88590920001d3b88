// SPDX-License-Identifier: MIT
// Which language the window speaks: the user's interface languages in order
// of preference, overridden by --lang and SKARVEL_LANG.
#include "WindowLanguage.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

struct Preference {
    const char* name;
    std::vector<std::string> preferred;
    Language chosen;
};

void PrintTo(const Preference& row, std::ostream* out) {
    *out << row.name;
}

class ChooseLanguageTest : public testing::TestWithParam<Preference> {};

// The first entry whose leading part is zh or en wins, in either case of letters. Entries in other
// languages are skipped and do not end the search; if the list runs out, the result is English.
TEST_P(ChooseLanguageTest, TakesTheFirstLanguageTheWindowHas) {
    EXPECT_EQ(ChooseLanguage(GetParam().preferred), GetParam().chosen);
}

using enum Language;
// The part before the first - or _ has to match as a whole. For zhx, eng, zh the first two are
// passed over despite their beginnings and the third gives Chinese, whereas de, fr-CA ends at the
// English fallback.
INSTANTIATE_TEST_SUITE_P(
    Languages, ChooseLanguageTest,
    testing::Values(Preference{"PlainChinese", {"zh"}, SimplifiedChinese},
                    Preference{"ChinaDash", {"zh-CN"}, SimplifiedChinese},
                    Preference{"TaiwanUnderscore", {"zh_TW"}, SimplifiedChinese},
                    Preference{"ScriptAndRegion", {"zh-Hans-CN"}, SimplifiedChinese},
                    Preference{"UpperCase", {"ZH-cn"}, SimplifiedChinese},
                    Preference{"PosixWithCodeset", {"zh_CN.UTF-8"}, SimplifiedChinese},
                    Preference{"English", {"en-US"}, English},
                    Preference{"EnglishBeforeChinese", {"en-GB", "zh-CN"}, English},
                    Preference{
                        "UnknownSkippedForChinese", {"de-DE", "fr", "zh-Hans"}, SimplifiedChinese},
                    Preference{"UnknownSkippedForEnglish", {"ja-JP", "en", "zh"}, English},
                    Preference{"NoneTheWindowHas", {"de", "fr-CA"}, English},
                    Preference{"NothingSaid", {}, English},
                    Preference{"CPosixLocale", {"C"}, English},
                    // "zhx" is a language of its own, not Chinese.
                    Preference{"PrefixIsNotTheTag", {"zhx", "eng", "zh"}, SimplifiedChinese},
                    Preference{"EmptyTag", {"", "zh"}, SimplifiedChinese}),
    [](const testing::TestParamInfo<Preference>& info) { return std::string(info.param.name); });

// One command line with an environment value and what ParseWindowOptions should make of them. A
// row describes either an error or a parsed result, and error decides which: when it is set,
// language and help are not looked at.
struct Options {
    const char* name;
    // Without the program's name, which the test puts in front.
    std::vector<const char*> argv;
    // Null is what getenv gives for a variable that is not set.
    const char* environment;
    // No value means that neither the command line nor the environment asked for a language, which
    // leaves the choice to the system's languages.
    std::optional<Language> language; // when parsed
    bool help = false;
    const char* error = nullptr; // the message, when it is an error
};

void PrintTo(const Options& row, std::ostream* out) {
    *out << row.name;
}

class WindowOptionsTest : public testing::TestWithParam<Options> {};

TEST_P(WindowOptionsTest, ReadsTheLanguageOrSaysWhatIsWrong) {
    const Options& row = GetParam();
    std::vector<const char*> argv{"skarvel"};
    argv.insert(argv.end(), row.argv.begin(), row.argv.end());
    const auto parsed = ParseWindowOptions(argv, row.environment);
    if (row.error != nullptr) {
        // The alternative is checked with ASSERT because std::get throws when the variant holds
        // the other one.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_EQ(std::get<std::string>(parsed), row.error);
        return;
    }
    // The message after << is evaluated only if the check fails, when the variant holds the error
    // text, so this std::get does not throw in a passing run.
    ASSERT_TRUE(std::holds_alternative<WindowOptions>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<WindowOptions>(parsed).language, row.language);
    EXPECT_EQ(std::get<WindowOptions>(parsed).help, row.help);
    EXPECT_EQ(std::get<WindowOptions>(parsed).warning, "");
}

// A --lang argument outranks the environment, and the last of several wins. It takes the exact
// codes only: EN on the command line is an error even with a valid en in the environment, while EN
// in the environment is accepted. Arguments that are not known, such as -platform, do not cause an
// error, so the toolkit can have them.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, WindowOptionsTest,
    testing::Values(
        Options{"NothingFollowsTheSystem", {}, nullptr, std::nullopt},
        Options{"LangEnglish", {"--lang", "en"}, nullptr, English},
        Options{"LangChineseWithEquals", {"--lang=zh"}, nullptr, SimplifiedChinese},
        Options{"Environment", {}, "zh", SimplifiedChinese},
        Options{"CommandLineOverEnvironment", {"--lang", "en"}, "zh", English},
        Options{"CommandLineOverWrongEnvironment", {"--lang", "zh"}, "klingon", SimplifiedChinese},
        Options{"LastLangWins", {"--lang", "zh", "--lang=en"}, nullptr, English},
        Options{"ToolkitArgumentsLeftAlone", {"-platform", "offscreen"}, nullptr, std::nullopt},
        Options{"Help", {"--help"}, "en", English, true},
        Options{"UnknownLang",
                {"--lang", "de"},
                nullptr,
                std::nullopt,
                false,
                "--lang: unknown language \"de\" (use zh or en)"},
        Options{"RegionIsNotAValue",
                {"--lang=zh_CN"},
                nullptr,
                std::nullopt,
                false,
                "--lang: unknown language \"zh_CN\" (use zh or en)"},
        Options{"EmptyValue",
                {"--lang="},
                nullptr,
                std::nullopt,
                false,
                "--lang: unknown language \"\" (use zh or en)"},
        Options{"LangWithoutValue",
                {"--lang"},
                nullptr,
                std::nullopt,
                false,
                "--lang needs a language (zh or en)"},
        Options{"LangKeepsToTheCodes",
                {"--lang", "EN"},
                "en",
                std::nullopt,
                false,
                "--lang: unknown language \"EN\" (use zh or en)"},
        // SKARVEL_LANG reads a language tag as the system's languages are read.
        Options{"EnvironmentRegion", {}, "zh-CN", SimplifiedChinese},
        Options{"EnvironmentUpperCase", {}, "EN", English},
        Options{"EnvironmentPosixLocale", {}, "zh_CN.UTF-8", SimplifiedChinese},
        Options{"EnvironmentScript", {}, "zh-Hans", SimplifiedChinese},
        Options{"EnvironmentEmptyIsUnset", {}, "", std::nullopt}),
    [](const testing::TestParamInfo<Options>& info) { return std::string(info.param.name); });

// A SKARVEL_LANG that names no language of the window never stops the window:
// it is passed over, with a warning that quotes it, and the system's
// languages decide.
struct PassedOver {
    const char* name;
    const char* environment;
    // The full text as it reads for SKARVEL_LANG. It has to start with that name, since the test
    // swaps it for another one.
    const char* warning;
};

void PrintTo(const PassedOver& row, std::ostream* out) {
    *out << row.name;
}

class PassedOverTest : public testing::TestWithParam<PassedOver> {};

TEST_P(PassedOverTest, FollowsTheSystemWithAWarning) {
    // No arguments, so that the environment value alone decides.
    const std::vector<const char*> argv{"skarvel"};
    // Called without a third argument, the warning names SKARVEL_LANG; the later call passes ?lang
    // and expects that name.
    const auto parsed = ParseWindowOptions(argv, GetParam().environment);
    ASSERT_TRUE(std::holds_alternative<WindowOptions>(parsed)) << std::get<std::string>(parsed);
    const WindowOptions& options = std::get<WindowOptions>(parsed);
    EXPECT_EQ(options.language, std::nullopt);
    EXPECT_EQ(options.warning, GetParam().warning);
    // The same rule for any setting of its kind, under the setting's name.
    const LanguageSetting setting = ReadLanguageSetting("lang", GetParam().environment);
    EXPECT_EQ(setting.language, std::nullopt);
    EXPECT_TRUE(setting.warning.starts_with("lang: unknown language")) << setting.warning;
    // A setting standing for SKARVEL_LANG (the page's ?lang=) is named as itself.
    const auto page = ParseWindowOptions(argv, GetParam().environment, "?lang");
    ASSERT_TRUE(std::holds_alternative<WindowOptions>(page)) << std::get<std::string>(page);
    EXPECT_EQ(std::get<WindowOptions>(page).language, std::nullopt);
    std::string warning = GetParam().warning;
    // Replaces the 12 characters of the name and leaves the rest, so SKARVEL_LANG: unknown
    // language "de" becomes ?lang: unknown language "de". Everything after the name must therefore
    // be the same for both settings.
    warning.replace(0, std::string_view("SKARVEL_LANG").size(), "?lang");
    EXPECT_EQ(std::get<WindowOptions>(page).warning, warning);
}

// The value -zh has nothing before its separator, so the zh behind it does not count and the value
// is passed over like de or klingon.
INSTANTIATE_TEST_SUITE_P(
    Environment, PassedOverTest,
    testing::Values(PassedOver{"German", "de",
                               "SKARVEL_LANG: unknown language \"de\" (use zh or en); following "
                               "the system's languages"},
                    PassedOver{"NotATag", "klingon",
                               "SKARVEL_LANG: unknown language \"klingon\" (use zh or en); "
                               "following the system's languages"},
                    PassedOver{"SeparatorFirst", "-zh",
                               "SKARVEL_LANG: unknown language \"-zh\" (use zh or en); "
                               "following the system's languages"}),
    [](const testing::TestParamInfo<PassedOver>& info) { return std::string(info.param.name); });

} // namespace
