// SPDX-License-Identifier: MIT
// The CSV reader and writer, and the batch mode run in-process on the golden
// files with input arriving in tiny pieces, so that every record straddles a
// buffer refill somewhere.

#include "cli/batch.h"
#include "cli/csv.h"

#include "tests/cli/read_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using skarvel::cli::CsvReader;
using skarvel::cli::CsvSyntaxError;
using skarvel::cli::CsvWriter;
using skarvel::cli::ReadFn;

using Records = std::vector<std::vector<std::string>>;

using skarvel::cli::test::ReadPieces;

// `records` and `lines` run in parallel: lines[i] is the line on which records[i] starts.
struct ReadAll {
    Records records;
    std::vector<long> lines;
};

// `piece` is how many bytes one read delivers, `chunk` the size the reader works with. Varying
// them moves the points where a token is cut without changing the expected result.
ReadAll ReadEverything(const std::string& text, std::size_t piece, std::size_t chunk) {
    CsvReader reader(ReadPieces(text, piece), chunk);
    ReadAll all;
    std::vector<std::string_view> fields;
    while (reader.Next(fields)) {
        // Copies the fields into strings. They are views that own no text, and the following call
        // to Next may reuse the memory behind them.
        all.records.emplace_back(fields.begin(), fields.end());
        // RecordLine speaks of the record just returned, so it has to be asked before Next is
        // called again.
        all.lines.push_back(reader.RecordLine());
    }
    return all;
}

// Input arrives whole, in one-byte reads into a one-byte chunk, or in
// three-byte reads (so CRLF pairs and doubled quotes get split).
struct Delivery {
    std::size_t piece;
    std::size_t chunk;
};
// Pieces of three against a chunk of four keep the two boundaries from falling together. The piece
// sizes must differ from one another, because the test names below tell deliveries apart by
// `piece` alone.
const Delivery kDeliveries[] = {{1 << 16, 1 << 16}, {1, 1}, {3, 4}};

// `text` as UTF-16 with its byte order mark.
std::string Utf16(std::u16string_view text, bool littleEndian) {
    // The mark is U+FEFF written in the chosen byte order: FF FE for little endian, FE FF for big
    // endian.
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // Works on code units, not characters, so one beyond U+FFFF simply comes out as its two
    // surrogates: U+1F529 is D83D followed by DD29. As an example of the byte order, U+20AC
    // becomes AC 20 in little endian and 20 AC in big endian.
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFFU);
        const char high = static_cast<char>(unit >> 8U);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

// One input with the records it must give under every delivery.
struct ReadCase {
    const char* name;
    std::string input;
    Records records;
    std::vector<long> lines; // line on which each record starts
};

const ReadCase kReadCases[] = {
    {"plain_lf", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
    {"crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
    {"no_final_line_end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
    {"empty_fields", ",\n,,\n", {{"", ""}, {"", "", ""}}, {1, 2}},
    {"empty_lines_skipped", "\n\r\na\n\n\r\nb\n\n", {{"a"}, {"b"}}, {3, 6}},
    {"byte_order_mark",
     "\xEF\xBB\xBF"
     "L,D\n",
     {{"L", "D"}},
     {1}},
    {"mark_only_at_start", "x\n\xEF\xBB\xBFy\n", {{"x"}, {"\xEF\xBB\xBFy"}}, {1, 2}},
    {"quoted_comma_and_spaces", "\" 1,5 \",x\n", {{" 1,5 ", "x"}}, {1}},
    {"doubled_quotes", "\"a\"\"b\"\"\",\"\"\"\"\n", {{"a\"b\"", "\""}}, {1}},
    {"empty_quoted", "\"\",\"\"\n", {{"", ""}}, {1}},
    {"quoted_line_ends", "\"1\n2\",\"3\r\n4\"\nnext\n", {{"1\n2", "3\r\n4"}, {"next"}}, {1, 4}},
    {"quoted_then_crlf", "\"a\"\r\n\"b\"", {{"a"}, {"b"}}, {1, 2}},
    {"lone_cr_is_data", "a\rb,c\r\n", {{"a\rb", "c"}}, {1}},
    {"spaces_kept", " a , b \n", {{" a ", " b "}}, {1}},
    {"utf8_kept", "±,½\n", {{"±", "½"}}, {1}},
    {"nothing", "", {}, {}},
    {"mark_only", "\xEF\xBB\xBF", {}, {}},
    {"utf16_little_endian",
     Utf16(u"a,\u20AC\r\n\U0001F529\r\n", true),
     {{"a", "\u20AC"}, {"\U0001F529"}},
     {1, 2}},
    {"utf16_big_endian",
     Utf16(u"\u00BD;x\n\ny;\"\u00B1\"\n", false),
     {{"\u00BD", "x"}, {"y", "\u00B1"}},
     {1, 3}},
    {"utf16_mark_only", Utf16(u"", true), {}, {}},
    // The field separator is the one the header line shows most often.
    {"semicolons", "a;b\n1,5;2\n", {{"a", "b"}, {"1,5", "2"}}, {1, 2}},
    {"tabs", "a\tb\n1\t2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
    {"more_semicolons_than_commas", "a,b;c;d\n", {{"a,b", "c", "d"}}, {1}},
    // Title lines above the header do not decide: the first line with five
    // columns does, else the first with any separator.
    {"title_line_with_a_comma",
     "Screws, rev. 3\nL;D;dp;Ph;Fa0\n",
     {{"Screws, rev. 3"}, {"L", "D", "dp", "Ph", "Fa0"}},
     {1, 2}},
    {"title_lines_without_columns", "Screws\na;b\n", {{"Screws"}, {"a", "b"}}, {1, 2}},
    {"quoted_separators_not_counted", "\"a;b;c\",d\n", {{"a;b;c", "d"}}, {1}},
    {"header_line_alone_decides", "a,b\n1;2;3\n", {{"a", "b"}, {"1;2;3"}}, {1, 2}},
    {"header_with_quoted_line_end",
     "\"a\nb,c,d\";e\nx;y\n",
     {{"a\nb,c,d", "e"}, {"x", "y"}},
     {1, 3}},
    {"header_after_empty_lines", "\n\r\na\tb,c\td\n", {{"a", "b,c", "d"}}, {3}},
};

// Prints the case by its name; without this a failure would show the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const Delivery& d, std::ostream* os) {
    *os << "piece " << d.piece << ", chunk " << d.chunk;
}

class CsvReaderTest : public ::testing::TestWithParam<std::tuple<ReadCase, Delivery>> {};

// Runs for every pair of case and delivery, so a result that depends on where the input is cut
// shows up as one delivery failing while the others pass.
TEST_P(CsvReaderTest, ReadsRecordsAndTheirLines) {
    const auto& [c, delivery] = GetParam();
    const ReadAll all = ReadEverything(c.input, delivery.piece, delivery.chunk);
    EXPECT_EQ(all.records, c.records);
    EXPECT_EQ(all.lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvReaderTest,
                         ::testing::Combine(::testing::ValuesIn(kReadCases),
                                            ::testing::ValuesIn(kDeliveries)),
                         [](const auto& info) {
                             // Case name plus piece size, for example crlf_piece1.
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param).piece);
                         });

// Records with a malformed field are handed out whole, the field with its raw
// text, and marked with the fault; the records after them are read as usual.
struct FaultCase {
    // Goes into the test name, so letters, digits and underscores are the only characters it may
    // hold.
    const char* name;
    std::string input;
    Records records;
    // Counted from 0, as is `field` below.
    std::size_t faultRecord; // index of the marked record
    std::size_t field;
    const char* reason;
};

// Once a field is faulty its text is left as it stood in the input, quotes included: "a""b"c"d
// keeps its doubled quotes, where a well-formed field would have them reduced to one. If several
// fields of a record are faulty, the first is the one reported.
const FaultCase kFaultCases[] = {
    {"quote_in_unquoted",
     "a\nb\"c,d\ne\n",
     {{"a"}, {"b\"c", "d"}, {"e"}},
     1,
     0,
     "quote inside an unquoted field"},
    {"quote_ending_unquoted", "x,ab\"\n", {{"x", "ab\""}}, 0, 1, "quote inside an unquoted field"},
    {"text_after_closing_quote",
     "\"a\"b,c\nd\n",
     {{"\"a\"b", "c"}, {"d"}},
     0,
     0,
     "text after the closing quote of a field"},
    {"raw_text_keeps_doubled_quotes",
     "x,\"a\"\"b\"c\"d\r\n",
     {{"x", "\"a\"\"b\"c\"d"}},
     0,
     1,
     "text after the closing quote of a field"},
    {"space_after_closing_quote",
     "x\n\"a\" ,b\n",
     {{"x"}, {"\"a\" ", "b"}},
     1,
     0,
     "text after the closing quote of a field"},
    {"cr_after_closing_quote",
     "\"a\"\rb\n",
     {{"\"a\"\rb"}},
     0,
     0,
     "text after the closing quote of a field"},
    {"first_fault_of_the_record_counts",
     "a,b\"c,\"d\"e\n",
     {{"a", "b\"c", "\"d\"e"}},
     0,
     1,
     "quote inside an unquoted field"},
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvFaultTest : public ::testing::TestWithParam<std::tuple<FaultCase, Delivery>> {};

// Looks at the fault after every record, not just the marked one, so a fault that lingers into the
// next record is noticed too.
TEST_P(CsvFaultTest, HandsOutTheRecordWithItsFaultAndGoesOn) {
    const auto& [c, delivery] = GetParam();
    CsvReader reader(ReadPieces(c.input, delivery.piece), delivery.chunk);
    Records records;
    std::vector<std::string_view> fields;
    while (reader.Next(fields)) {
        const auto& fault = reader.Fault();
        // `records` has not yet received the current record, so its size is that record's index.
        // The append must stay at the end of the loop for this to hold.
        if (records.size() == c.faultRecord) {
            EXPECT_TRUE(fault.has_value());
            // EXPECT_TRUE does not stop the test, so the fault needs this second check before it
            // is dereferenced.
            if (fault) {
                EXPECT_EQ(fault->field, c.field);
                EXPECT_STREQ(fault->reason, c.reason);
            }
        } else {
            EXPECT_FALSE(fault.has_value()) << "record " << records.size();
        }
        records.emplace_back(fields.begin(), fields.end());
    }
    // Covers a reader that stops too early as well: if the marked record never arrives, the checks
    // above do not run, but the lists differ.
    EXPECT_EQ(records, c.records);
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kFaultCases),
                                            ::testing::ValuesIn(kDeliveries)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param).piece);
                         });

// Input that stops the reading: the records before it are handed out, then the
// error names the line where the trouble starts.
struct FatalCase {
    const char* name;
    std::string input;
    // How many records must come out before the error; 0 when the very first call to Next fails.
    std::size_t recordsBefore;
    long line;
    // Written without the advice on encodings, which the test adds where it belongs.
    const char* reason;
};

// The common ending of the messages about encoding.
constexpr const char* kAdvice = "; save the file as UTF-8, or as UTF-16 with a byte order mark";

const FatalCase kFatalCases[] = {
    {"unterminated_at_end", "a\n\"b\n\nc", 1, 2, "unterminated quoted field"},
    {"unterminated_after_quoted_lines", "\"1\n2\"\n\n\"x", 1, 4, "unterminated quoted field"},
    // Unescaping the doubled quote must not make a line end count twice.
    {"unterminated_after_doubled_quote", "h\n\"\"\"x\n\"\n\"z", 2, 4, "unterminated quoted field"},
    {"latin1_byte", "a\nb\n\"c\nd\xE9\"\n", 2, 4, "not valid UTF-8 (byte 0xE9)"},
    {"latin1_byte_after_record", "a\n\xE9", 1, 2, "not valid UTF-8 (byte 0xE9)"},
    {"lone_continuation_byte", "\x80", 0, 1, "not valid UTF-8 (byte 0x80)"},
    {"overlong_nul", "a\n\n\xC0\x80", 1, 3, "not valid UTF-8 (byte 0xC0)"},
    {"overlong_three_bytes", "\xE0\x9F\xBF", 0, 1, "not valid UTF-8 (byte 0xE0)"},
    {"surrogate_in_utf8", "x,\xED\xA0\x80\n", 0, 1, "not valid UTF-8 (byte 0xED)"},
    {"beyond_unicode", "\xF4\x90\x80\x80", 0, 1, "not valid UTF-8 (byte 0xF4)"},
    {"truncated_at_end", "a\n\xE2\x82", 1, 2, "not valid UTF-8 (byte 0xE2)"},
    {"truncated_by_ascii", "\xE2\x82x\n", 0, 1, "not valid UTF-8 (byte 0xE2)"},
    {"utf16_odd_byte_at_end",
     std::string("\xFF\xFE"
                 "a\0\n\0b",
                 7),
     1, 2, "the UTF-16 text ends in the middle of a character"},
    {"utf16_lone_low_surrogate", std::string("\xFE\xFF\0a\0\n\0\n\xDC\0", 10), 1, 3,
     "not valid UTF-16 (unpaired surrogate 0xDC00)"},
    {"utf16_high_surrogate_then_letter", std::string("\xFF\xFE\x3D\xD8x\0", 6), 0, 1,
     "not valid UTF-16 (unpaired surrogate 0xD83D)"},
    {"utf16_high_surrogate_at_end", std::string("\xFF\xFEx\0\n\0\x3D\xD8", 8), 1, 2,
     "the UTF-16 text ends in the middle of a character"},
    {"utf32", std::string("\xFF\xFE\0\0x\0\0\0", 8), 0, 1, "UTF-32 text is not supported"},
    {"separator_tie", "Screws\na;b,c\n1;2,3\n", 0, 2,
     "the header line holds as many commas as semicolons; name the field separator with "
     "--delimiter"},
    {"separator_tie_semicolon_tab", "a;b\tc\n", 0, 1,
     "the header line holds as many semicolons as tabs; name the field separator with "
     "--delimiter"},
};

void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvFatalTest : public ::testing::TestWithParam<std::tuple<FatalCase, Delivery>> {};

// The reader is built outside the try block, so the error has to come from Next and not from the
// constructor.
TEST_P(CsvFatalTest, HandsOutTheRecordsBeforeThenReportsTheLine) {
    const auto& [c, delivery] = GetParam();
    CsvReader reader(ReadPieces(c.input, delivery.piece), delivery.chunk);
    std::vector<std::string_view> fields;
    // Declared before the try block so that the handler can still read the count.
    std::size_t records = 0;
    try {
        while (reader.Next(fields)) {
            ++records;
        }
        // Returns from the test without throwing, so the handler does not run after it.
        FAIL() << "no error for " << c.name;
    } catch (const CsvSyntaxError& e) {
        EXPECT_EQ(records, c.recordsBefore);
        EXPECT_EQ(e.line(), c.line);
        std::string reason = c.reason;
        // Recognises the encoding errors by the letters UTF in their reason. A new reason that
        // contains them is expected to carry the advice too.
        if (reason.find("UTF") != std::string::npos) {
            reason += kAdvice;
        }
        // `reason` is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(e.what(), reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvFatalTest,
                         ::testing::Combine(::testing::ValuesIn(kFatalCases),
                                            ::testing::ValuesIn(kDeliveries)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param).piece);
                         });

// Characters that do not fit the caller's room wait for the next read, also
// once the input has ended.
TEST(TextDecoderTest, Utf16LeftForWantOfRoomIsNotCutOff) {
    // In UTF-8 this is 19 bytes: five characters of three bytes and one of four, the latter a
    // surrogate pair in the input.
    const std::u16string text = u"\u4E00\u4E01\u4E02\u4E03\U0001F529\u4E04";
    // 4 is the smallest room that can hold the four-byte character. With the others the output is
    // cut at different places: at room 5, for instance, one character of three bytes fits and the
    // next has to wait. At 64 everything fits in one read.
    for (const std::size_t room : {4, 5, 6, 7, 8, 64}) {
        for (const bool little : {true, false}) {
            // Pieces of three bytes also split the two-byte units of the input.
            skarvel::cli::TextDecoder decoder(ReadPieces(Utf16(text, little), 3));
            std::string out;
            char buffer[64];
            // A return of 0 means the end. If the decoder returned it while characters were still
            // waiting, the loop would stop and the comparison below would miss the tail.
            while (const std::size_t n = decoder.Read(buffer, room)) {
                EXPECT_LE(n, room);
                out.append(buffer, n);
            }
            EXPECT_EQ(out, "\u4E00\u4E01\u4E02\u4E03\U0001F529\u4E04") << "room " << room;
        }
    }
}

// The header holds two commas and one semicolon, so counting would choose the comma. That the
// semicolon wins shows that the argument takes precedence.
TEST(CsvReaderTest, GivenDelimiterOverridesTheHeader) {
    CsvReader reader(ReadPieces("a,b;c,d\n1;2\n", 3), 4, ';');
    Records records;
    std::vector<std::string_view> fields;
    while (reader.Next(fields)) {
        records.emplace_back(fields.begin(), fields.end());
    }
    EXPECT_EQ(records, (Records{{"a,b", "c,d"}, {"1", "2"}}));
    EXPECT_EQ(reader.Delimiter(), ';');
}

// The field is 100000 bytes against a chunk of 16, once unquoted and once quoted, so both ways of
// reading a field have to cope with growth.
TEST(CsvReaderTest, RecordLongerThanTheChunkGrowsTheBuffer) {
    const std::string big(100000, 'x');
    const ReadAll all = ReadEverything("a," + big + "\n\"" + big + "\"\n", 4096, 16);
    // ASSERT and not EXPECT, since the lines below index into the records and must not run if one
    // is missing.
    ASSERT_EQ(all.records.size(), 2U);
    EXPECT_EQ(all.records[0][1], big);
    EXPECT_EQ(all.records[1][0], big);
}

// ---------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    Records records;
    std::string output;
};

// A record with a single empty field is written as a pair of quotes. As a bare line end it would
// be an empty line, which the reader skips, and the record would be lost on reading back.
const WriteCase kWriteCases[] = {
    {"plain", {{"a", "b"}, {"1", "2"}}, "a,b\n1,2\n"},
    {"empty_fields", {{"", "", ""}}, ",,\n"},
    {"spaces_and_utf8_unquoted", {{" a b ", "±30%"}}, " a b ,±30%\n"},
    {"comma_quoted", {{"1,5"}}, "\"1,5\"\n"},
    {"quote_doubled", {{"a\"b"}}, "\"a\"\"b\"\n"},
    {"line_ends_quoted", {{"a\nb", "c\rd"}}, "\"a\nb\",\"c\rd\"\n"},
    {"single_empty_field_is_not_an_empty_line", {{""}, {"x"}}, "\"\"\nx\n"},
};

TEST(CsvWriterTest, QuotesFieldsHoldingItsOwnDelimiter) {
    // The same record under two delimiters: "1,5" needs no quotes in either, while "a;b" is quoted
    // just for the semicolon and the field with a tab just for the tab.
    for (const auto& [delimiter, output] : {std::pair{';', std::string("1,5;\"a;b\";x\ty\n")},
                                            std::pair{'\t', std::string("1,5\ta;b\t\"x\ty\"\n")}}) {
        std::string out;
        CsvWriter writer([&](std::string_view block) { out.append(block); });
        writer.SetDelimiter(delimiter);
        writer.Record({"1,5", "a;b", "x\ty"});
        // The writer gathers text and hands it over in blocks, so without this `out` could still
        // lack the record.
        writer.Flush();
        EXPECT_EQ(out, output);
    }
}

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvWriterTest : public ::testing::TestWithParam<std::tuple<WriteCase, std::size_t>> {};

// The threshold sets how much text gathers before a block goes to the sink. The joined output must
// be the same for both values.
TEST_P(CsvWriterTest, QuotesOnlyWhenItMustAndEndsLinesWithLf) {
    const auto& [c, threshold] = GetParam();
    std::string out;
    int blocks = 0;
    CsvWriter writer(
        [&](std::string_view block) {
            out.append(block);
            ++blocks;
        },
        threshold);
    for (const auto& record : c.records) {
        writer.Record({record.begin(), record.end()});
    }
    writer.Flush();
    EXPECT_EQ(out, c.output);
    // With a threshold of 1 a record is enough to trigger a block. The final Flush then has
    // nothing left, and the count also shows that it does not pass on an empty block.
    if (threshold == 1) {
        EXPECT_EQ(blocks, static_cast<int>(c.records.size())); // one block per record
    }
}

// Flushing after one byte and after 65536 bytes; the second exceeds the output of these cases, so
// there everything waits for the final Flush.
INSTANTIATE_TEST_SUITE_P(Csv, CsvWriterTest,
                         ::testing::Combine(::testing::ValuesIn(kWriteCases),
                                            ::testing::Values(std::size_t{1},
                                                              std::size_t{1} << 16)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_flush" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The fields need quoting for different reasons: a delimiter, a quote, a CRLF, and a text made of
// nothing but quotes. The last record, three empty fields, is written as two commas and so is not
// mistaken for an empty line.
TEST(CsvRoundTripTest, WrittenRecordsReadBackUnchanged) {
    const Records records = {{"1,5", "a\"b", ""}, {"x\r\ny", " ", "\"\""}, {"", "", ""}};
    std::string out;
    CsvWriter writer([&](std::string_view block) { out.append(block); });
    for (const auto& record : records) {
        writer.Record({record.begin(), record.end()});
    }
    writer.Flush();
    // Read in single bytes, so the doubled quotes and the CRLF inside a field are split on the way
    // back.
    EXPECT_EQ(ReadEverything(out, 1, 1).records, records);
}

// ---------------------------------------------------------------------------

std::string ReadGolden(const std::string& name) {
    // Binary mode keeps line ends as they are in the file; text mode would turn CRLF into LF on
    // Windows and break byte-for-byte comparison.
    std::ifstream in(std::string(SKARVEL_GOLDEN_DIR) + "/" + name, std::ios::binary);
    // ASSERT cannot be used in a function that returns a value. The test goes on with an empty
    // string after reporting the missing file.
    EXPECT_TRUE(in.good()) << "missing golden file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BatchCase {
    const char* in; // golden files
    const char* out;
    // A null pointer means that no diagnostics are expected when the status is 0; for status 2
    // they are not compared at all.
    const char* err; // the golden standard error, or nullptr for none
    int status;
    // The default lets most rows leave the options out.
    skarvel::cli::BatchOptions options = {};
};

// Lets a table row set these two options and leaves the rest of BatchOptions at its defaults.
skarvel::cli::BatchOptions Options(std::optional<std::size_t> onlyClass, bool numbers) {
    skarvel::cli::BatchOptions options;
    options.onlyClass = onlyClass;
    options.numbers = numbers;
    return options;
}

// Files are shared between rows on purpose of comparison: class-column.in.csv runs with and
// without options against different outputs, and the two UTF-16 inputs must both give the same
// utf8-bom output, so byte order may leave no trace in the result.
const BatchCase kBatchCases[] = {
    {"default.in.csv", "default.out.csv", nullptr, 0},
    {"boundaries.in.csv", "boundaries.out.csv", nullptr, 0},
    {"unusable.in.csv", "unusable.out.csv", "unusable.err.txt", 1},
    {"failures.in.csv", "failures.out.csv", "failures.err.txt", 1},
    {"layout.in.csv", "layout.out.csv", nullptr, 0},
    {"quoting.in.csv", "quoting.out.csv", "quoting.err.txt", 1},
    {"unterminated.in.csv", "unterminated.out.csv", nullptr, 2},
    {"stray-quote.in.csv", "stray-quote.out.csv", "stray-quote.err.txt", 1},
    {"text-after-quote.in.csv", "text-after-quote.out.csv", "text-after-quote.err.txt", 1},
    {"short-record.in.csv", "short-record.out.csv", "short-record.err.txt", 1},
    {"long-record.in.csv", "long-record.out.csv", "long-record.err.txt", 1},
    {"many-failures.in.csv", "many-failures.out.csv", "many-failures.err.txt", 1},
    {"semicolon.in.csv", "semicolon.out.csv", "semicolon.err.txt", 1},
    {"tab.in.csv", "tab.out.csv", "tab.err.txt", 1},
    {"utf16le.in.csv", "utf8-bom.out.csv", "utf8-bom.err.txt", 1},
    {"utf16be.in.csv", "utf8-bom.out.csv", "utf8-bom.err.txt", 1},
    {"utf16-unpaired.in.csv", "utf16-unpaired.out.csv", nullptr, 2},
    {"class-column.in.csv", "class-column.out.csv", "class-column.err.txt", 1},
    {"class-column.in.csv", "class-column-numbers.out.csv", "class-column-numbers.err.txt", 1,
     Options(3, true)},
    {"class-option.in.csv", "class-option.out.csv", nullptr, 0, Options(2, false)},
    {"boundaries.in.csv", "boundaries-numbers.out.csv", nullptr, 0, Options(std::nullopt, true)},
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.out;
}

class BatchInPiecesTest : public ::testing::TestWithParam<BatchCase> {};

// The diagnostics of the cases that stop early are checked on the real
// program; here only their output and status.
TEST_P(BatchInPiecesTest, GivesTheGoldenOutputWhateverTheReadSizes) {
    const BatchCase& c = GetParam();
    // One byte per read and a chunk of 1 is the hardest delivery: any token longer than one byte
    // is cut.
    CsvReader reader(ReadPieces(ReadGolden(c.in), 1), 1);
    std::string out;
    // A threshold of 1 passes output on record by record. The test does not call Flush itself, so
    // everything must have reached `out` when RunCsvBatch returns.
    CsvWriter writer([&](std::string_view block) { out.append(block); }, 1);
    std::string err;
    const int status =
        skarvel::cli::RunCsvBatch(reader, writer, c.options, [&err](const std::string& line) {
            // The batch reports bare lines. The program's prefix and the line end are added here
            // so that the whole can be compared with the golden standard error.
            err += "skarvel-calc: " + line + "\n";
        });
    EXPECT_EQ(status, c.status);
    // Whether the output starts with a byte order mark is the program's
    // choice, from the input's encoding, not the batch's.
    std::string expected = ReadGolden(c.out);
    // rfind with position 0 can match at the start alone, so it tests for a prefix without
    // searching the rest of the text.
    if (expected.rfind("\xEF\xBB\xBF", 0) == 0) {
        expected.erase(0, 3);
    }
    EXPECT_EQ(out, expected);
    // Status 2 marks the runs that stop early, such as an unterminated field. For the others, a
    // row without an error file requires that nothing was reported.
    if (c.status != 2) {
        EXPECT_EQ(err, c.err != nullptr ? ReadGolden(c.err) : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Csv, BatchInPiecesTest, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) {
                             // Cuts the file name at its first dot and replaces the hyphens, which
                             // test names may not contain: stray-quote.in.csv becomes
                             // stray_quote_7.
                             std::string name = info.param.in;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             // The index is needed because an input file can occur in more than
                             // one row, and test names must be unique.
                             return name + "_" + std::to_string(info.index);
                         });

} // namespace
