// SPDX-License-Identifier: MIT
// Text in the encodings spreadsheet programs save: legacy code pages read
// through the system's converter, the first look at a whole input, and the
// UTF-8/UTF-16 conversion the Windows console and command line need.

#include "cli/text_decoding.h"

#include "tests/cli/read_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace {

using skarvel::cli::DecodeError;
using skarvel::cli::InputScan;
using skarvel::cli::ReadFn;
using skarvel::cli::ScanInput;
using skarvel::cli::TextDecoder;

using skarvel::cli::test::ReadPieces;

// Everything the decoder hands out, `capacity` bytes at most at a time.
std::string DecodeAll(TextDecoder& decoder, std::size_t capacity) {
    std::string out;
    std::string buffer(capacity, '\0');
    while (const std::size_t n = decoder.Read(buffer.data(), capacity)) {
        out.append(buffer, 0, n);
    }
    return out;
}

struct LegacyCase {
    const char* name;
    const char* encoding;
    std::string input;
    std::string utf8;
};

const LegacyCase kLegacyCases[] = {
    {"gbk", "GBK", "\xC2\xDD\xCE\xC6\xB2\xBF\xB3\xA4\xB6\xC8,L\n", "螺纹部长度,L\n"},
    {"gb18030_four_bytes", "GB18030", "\x81\x30\x81\x30\n", "\u0080\n"},
    {"windows_1252", "windows-1252", "Ma\xDF\x65 \x80\n\xD8 40", "Maße €\nØ 40"},
    {"shift_jis", "Shift_JIS", "\x83\x58\x83\x4E\x83\x8A\x83\x85\x81\x5B", "スクリュー"},
    {"big5", "Big5", "\xC1\xB3\xB1\xEC", "螺桿"},
    // A byte order mark wins over the named encoding.
    {"mark_wins", "GBK", "\xEF\xBB\xBF\xC2\xDD", "\xC2\xDD"},
};

void PrintTo(const LegacyCase& c, std::ostream* os) {
    *os << c.name;
}

class LegacyDecodingTest : public ::testing::TestWithParam<std::tuple<LegacyCase, std::size_t>> {};

// Whatever the size of the pieces the input arrives in and is asked for, a
// character cut in two comes out whole.
TEST_P(LegacyDecodingTest, ReadsTheNamedEncodingInAnyPieces) {
    const auto& [c, piece] = GetParam();
    if (c.utf8 == "\xC2\xDD") {
        // Not UTF-8 after the mark: the text up to there, then the error.
        TextDecoder decoder(ReadPieces(c.input, piece), c.encoding);
        EXPECT_THROW(DecodeAll(decoder, 4), DecodeError);
        return;
    }
    std::string encoding = c.encoding;
#ifdef _WIN32
    // Not every Windows (nor wine) lists GB18030 by name; its code page
    // number names it everywhere.
    if (encoding == "GB18030" && !skarvel::cli::IsKnownEncoding(encoding)) {
        encoding = "cp54936";
        if (!skarvel::cli::IsKnownEncoding(encoding)) {
            GTEST_SKIP() << "this system has no GB18030 code page (wine has none)";
        }
    }
#endif
    TextDecoder decoder(ReadPieces(c.input, piece), encoding);
    EXPECT_EQ(DecodeAll(decoder, piece < 4 ? 4 : piece), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Text, LegacyDecodingTest,
                         ::testing::Combine(::testing::ValuesIn(kLegacyCases),
                                            ::testing::Values(1, 3, 1 << 16)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(LegacyDecodingTest, BadBytesEndTheTextWithTheirReason) {
    // 0xFF is no GBK lead byte; the text before it still comes out.
    TextDecoder decoder(ReadPieces("L,D\n\xFF\x41\n", 2), "GBK");
    std::string out;
    char buffer[16];
    try {
        while (const std::size_t n = decoder.Read(buffer, sizeof buffer)) {
            out.append(buffer, n);
        }
        FAIL() << "no error";
    } catch (const DecodeError& e) {
        EXPECT_EQ(std::string(e.what()), "not valid GBK text (byte 0xFF)");
    }
    EXPECT_EQ(out, "L,D\n");
}

TEST(LegacyDecodingTest, EncodingNamesTheSystemDoesNotKnow) {
    EXPECT_TRUE(skarvel::cli::IsKnownEncoding("GBK"));
    EXPECT_TRUE(skarvel::cli::IsKnownEncoding("Shift_JIS"));
    EXPECT_TRUE(skarvel::cli::IsKnownEncoding("windows-1252"));
    EXPECT_FALSE(skarvel::cli::IsKnownEncoding("klingon"));
    EXPECT_FALSE(skarvel::cli::IsKnownEncoding(""));
}

// Long inputs, so that reads, the converter's steps and characters all end in
// different places: characters and surrogate pairs cut by a read, more output
// than one step of the converter holds, then the fault (if any) far in.
struct LongCase {
    const char* name;
    const char* encoding; // empty: told by the byte order mark
    std::string mark;
    std::string period; // repeated many times
    std::string utf8;   // the period as UTF-8
    std::string tail;   // after the repeats
    std::string error;  // the DecodeError after all the repeats, or ""
};

const std::string kUtf16LePeriod("a\0\xAC\x20\x3D\xD8\x29\xDD\n\0", 10); // a€🔩\n
const std::string kUtf16BePeriod("\0a\x20\xAC\xD8\x3D\xDD\x29\0\n", 10);
const std::string kGbkPeriod = "\xC2\xDD\xCE\xC6,L\n"; // 螺纹,L\n: seven bytes
const std::string kAdvice = "; save the file as UTF-8, or as UTF-16 with a byte order mark";

const LongCase kLongCases[] = {
    {"utf16le", "", "\xFF\xFE", kUtf16LePeriod, "a€\U0001F529\n", "", ""},
    {"utf16be", "", "\xFE\xFF", kUtf16BePeriod, "a€\U0001F529\n", "", ""},
    {"gbk", "GBK", "", kGbkPeriod, "螺纹,L\n", "", ""},
    {"utf16le_lone_low_surrogate", "", "\xFF\xFE", kUtf16LePeriod, "a€\U0001F529\n",
     std::string("\0\xDCx\0", 4), "not valid UTF-16 (unpaired surrogate 0xDC00)" + kAdvice},
    {"utf16be_pair_without_second_half", "", "\xFE\xFF", kUtf16BePeriod, "a€\U0001F529\n",
     std::string("\xD8\x3D\0x", 4), "not valid UTF-16 (unpaired surrogate 0xD83D)" + kAdvice},
    {"utf16le_ends_in_a_pair", "", "\xFF\xFE", kUtf16LePeriod, "a€\U0001F529\n", "\x3D\xD8",
     "the UTF-16 text ends in the middle of a character" + kAdvice},
    {"utf16be_odd_byte", "", "\xFE\xFF", kUtf16BePeriod, "a€\U0001F529\n", std::string("\0", 1),
     "the UTF-16 text ends in the middle of a character" + kAdvice},
    {"gbk_bad_byte", "GBK", "", kGbkPeriod, "螺纹,L\n", "\xFFx", "not valid GBK text (byte 0xFF)"},
};

void PrintTo(const LongCase& c, std::ostream* os) {
    *os << c.name;
}

// How the input arrives and how much the reader asks for at a time.
struct Delivery {
    std::size_t piece;
    std::size_t room;
};

class LongInputTest : public ::testing::TestWithParam<std::tuple<LongCase, Delivery>> {};

TEST_P(LongInputTest, ComesOutWholeUpToTheFault) {
    const auto& [c, delivery] = GetParam();
    std::string input = c.mark;
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        input += c.period;
        expected += c.utf8;
    }
    input += c.tail;
    TextDecoder decoder(ReadPieces(input, delivery.piece), c.encoding);
    std::string out;
    std::string error;
    std::string buffer(delivery.room, '\0');
    try {
        while (const std::size_t n = decoder.Read(buffer.data(), buffer.size())) {
            out.append(buffer, 0, n);
        }
    } catch (const DecodeError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, c.error);
    const auto differs =
        std::mismatch(out.begin(), out.end(), expected.begin(), expected.end()).first;
    EXPECT_TRUE(out == expected) << out.size() << " bytes instead of " << expected.size()
                                 << ", the first wrong one at "
                                 << std::distance(out.begin(), differs);
}

INSTANTIATE_TEST_SUITE_P(Text, LongInputTest,
                         ::testing::Combine(::testing::ValuesIn(kLongCases),
                                            ::testing::Values(Delivery{4099, 5},
                                                              Delivery{1 << 16, 1 << 16})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param).piece);
                         });

// A second mark is text (U+FEFF), which a converter must not swallow.
TEST(Utf16DecodingTest, OnlyTheFirstByteOrderMarkIsDropped) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\xFF\xFE\xFF\xFEx\0", 6), "\xEF\xBB\xBFx"},
        {std::string("\xFE\xFF\xFE\xFF\0x", 6), "\xEF\xBB\xBFx"},
    };
    for (const auto& [input, utf8] : cases) {
        TextDecoder decoder(ReadPieces(input, 1));
        EXPECT_EQ(DecodeAll(decoder, 4), utf8);
    }
}

struct ScanCase {
    const char* name;
    std::string input;
    InputScan::Kind kind;
    bool mark;
    long faultLine;
    const char* likely;
};

const ScanCase kScanCases[] = {
    {"utf8", "L,D\n螺纹\n", InputScan::Kind::Utf8, false, 0, ""},
    {"utf8_with_mark", "\xEF\xBB\xBFL\n", InputScan::Kind::Utf8, true, 0, ""},
    {"empty", "", InputScan::Kind::Utf8, false, 0, ""},
    {"utf16_with_mark", std::string("\xFF\xFEL\0", 4), InputScan::Kind::Utf16, true, 0, ""},
    {"utf16_without_mark", std::string("L\0,\0", 4), InputScan::Kind::Utf16WithoutMark, false, 0,
     ""},
    {"gbk", "a\nb\n\xC2\xDD\xCE\xC6,\xB5\xBC\xB3\xCC\n", InputScan::Kind::NotUtf8, false, 3,
     "GB18030"},
    {"windows_1252", "Pos;Teil\n1;Ma\xDF\x65\n2;Gr\xF6\xDF\x65;\xD8 40\n", InputScan::Kind::NotUtf8,
     false, 2, "windows-1252"},
    {"bad_byte_after_mark", "\xEF\xBB\xBFx\n\xE9\n", InputScan::Kind::NotUtf8, true, 2,
     "windows-1252"},
    {"zip", std::string("PK\x03\x04\x14\0", 6), InputScan::Kind::Zip, false, 0, ""},
    {"ole2", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", InputScan::Kind::Ole2, false, 0, ""},
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ScanInputTest : public ::testing::TestWithParam<std::tuple<ScanCase, std::size_t>> {};

TEST_P(ScanInputTest, TellsWhatTheInputHolds) {
    const auto& [c, piece] = GetParam();
    std::string copy;
    const InputScan scan =
        ScanInput(ReadPieces(c.input, piece), [&copy](std::string_view block) { copy += block; });
    EXPECT_EQ(scan.kind, c.kind);
    EXPECT_EQ(scan.byteOrderMark, c.mark);
    EXPECT_EQ(scan.faultLine, c.faultLine);
    EXPECT_EQ(scan.likelyEncoding, c.likely);
    if (c.kind != InputScan::Kind::Zip && c.kind != InputScan::Kind::Ole2 &&
        c.kind != InputScan::Kind::Utf16WithoutMark) {
        EXPECT_EQ(copy, c.input) << "everything read is handed on";
    }
}

INSTANTIATE_TEST_SUITE_P(Text, ScanInputTest,
                         ::testing::Combine(::testing::ValuesIn(kScanCases),
                                            ::testing::Values(1, 1 << 16)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The console and the command line of Windows speak UTF-16.
TEST(Utf16ConversionTest, RoundTripsEveryPlane) {
    const std::string text = "螺钉.csv ±30% \U0001F529 a";
    const std::u16string wide = skarvel::cli::Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"螺钉.csv ±30% \U0001F529 a");
    EXPECT_EQ(skarvel::cli::Utf16ToUtf8(wide), text);
}

TEST(Utf16ConversionTest, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(skarvel::cli::Utf8ToUtf16("a\xFF"
                                        "b\xE2\x82"),
              u"a\uFFFDb\uFFFD\uFFFD");
    EXPECT_EQ(skarvel::cli::Utf16ToUtf8(std::u16string(u"x") + char16_t(0xD800) + u"y"),
              "x\uFFFDy");
}

struct UnpairedCase {
    const char* name;
    std::u16string wide;
    std::string utf8;
};

const UnpairedCase kUnpairedCases[] = {
    {"high_at_end", {u'a', char16_t(0xD83D)}, "a\uFFFD"},
    {"low_alone", {char16_t(0xDC00), u'b'}, "\uFFFDb"},
    {"high_before_pair",
     {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDD29)},
     "\uFFFD\U0001F529"},
    {"halves_swapped", {char16_t(0xDD29), char16_t(0xD83D)}, "\uFFFD\uFFFD"},
};

void PrintTo(const UnpairedCase& c, std::ostream* os) {
    *os << c.name;
}

class UnpairedSurrogateTest : public ::testing::TestWithParam<UnpairedCase> {};

TEST_P(UnpairedSurrogateTest, EachBecomesOneReplacementCharacter) {
    EXPECT_EQ(skarvel::cli::Utf16ToUtf8(GetParam().wide), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Text, UnpairedSurrogateTest, ::testing::ValuesIn(kUnpairedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ConversionTest, EachMalformedByteBetweenCharactersBecomesOneReplacement) {
    EXPECT_EQ(skarvel::cli::Utf8ToUtf16("\U0001F529\xC0\x80\U0001F529\xF0\x9F\x94"),
              u"\U0001F529\uFFFD\uFFFD\U0001F529\uFFFD\uFFFD\uFFFD");
}

} // namespace
