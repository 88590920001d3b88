// The CSV reader and writer, and the batch mode run in-process on the golden
// files with input arriving in tiny pieces, so that every record straddles a
// buffer refill somewhere.

#include "cli/batch.h"
#include "cli/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using skarvel::cli::CsvReader;
using skarvel::cli::CsvSyntaxError;
using skarvel::cli::CsvWriter;
using skarvel::cli::ReadFn;

using Records = std::vector<std::vector<std::string>>;

// Serves `text` at most `piece` bytes per read.
ReadFn ReadPieces(std::string text, std::size_t piece) {
    return [text = std::move(text), piece, offset = std::size_t{0}](char* buffer,
                                                                    std::size_t capacity) mutable {
        const std::size_t n = std::min({piece, capacity, text.size() - offset});
        std::copy_n(text.data() + offset, n, buffer);
        offset += n;
        return n;
    };
}

struct ReadAll {
    Records records;
    std::vector<long> lines;
};

ReadAll ReadEverything(const std::string& text, std::size_t piece, std::size_t chunk) {
    CsvReader reader(ReadPieces(text, piece), chunk);
    ReadAll all;
    std::vector<std::string_view> fields;
    while (reader.Next(fields)) {
        all.records.emplace_back(fields.begin(), fields.end());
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
const Delivery kDeliveries[] = {{1 << 16, 1 << 16}, {1, 1}, {3, 4}};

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
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const Delivery& d, std::ostream* os) {
    *os << "piece " << d.piece << ", chunk " << d.chunk;
}

class CsvReaderTest : public ::testing::TestWithParam<std::tuple<ReadCase, Delivery>> {};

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
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param).piece);
                         });

struct MalformedCase {
    const char* name;
    std::string input;
    long line;
    const char* reason;
};

const MalformedCase kMalformedCases[] = {
    {"unterminated_at_end", "a\n\"b\n\nc", 2, "unterminated quoted field"},
    {"unterminated_after_quoted_lines", "\"1\n2\"\n\n\"x", 4, "unterminated quoted field"},
    // Unescaping the doubled quote must not make a line end count twice.
    {"unterminated_after_doubled_quote", "h\n\"\"\"x\n\"\n\"z", 4, "unterminated quoted field"},
    {"quote_in_unquoted", "a\nb\"c\n", 2, "quote inside an unquoted field"},
    {"quote_ending_unquoted", "ab\"\n", 1, "quote inside an unquoted field"},
    {"text_after_closing_quote", "\"a\"b\n", 1, "text after the closing quote of a field"},
    {"space_after_closing_quote", "x\n\"a\" ,b\n", 2, "text after the closing quote of a field"},
    {"cr_after_closing_quote", "\"a\"\rb\n", 1, "text after the closing quote of a field"},
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvMalformedTest : public ::testing::TestWithParam<std::tuple<MalformedCase, Delivery>> {};

TEST_P(CsvMalformedTest, ReportsTheLineWhereTheRecordStarts) {
    const auto& [c, delivery] = GetParam();
    try {
        ReadEverything(c.input, delivery.piece, delivery.chunk);
        FAIL() << "no error for " << c.name;
    } catch (const CsvSyntaxError& e) {
        EXPECT_EQ(e.line(), c.line);
        EXPECT_STREQ(e.what(), c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvMalformedTest,
                         ::testing::Combine(::testing::ValuesIn(kMalformedCases),
                                            ::testing::ValuesIn(kDeliveries)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_piece" +
                                    std::to_string(std::get<1>(info.param).piece);
                         });

TEST(CsvReaderTest, RecordLongerThanTheChunkGrowsTheBuffer) {
    const std::string big(100000, 'x');
    const ReadAll all = ReadEverything("a," + big + "\n\"" + big + "\"\n", 4096, 16);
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

const WriteCase kWriteCases[] = {
    {"plain", {{"a", "b"}, {"1", "2"}}, "a,b\n1,2\n"},
    {"empty_fields", {{"", "", ""}}, ",,\n"},
    {"spaces_and_utf8_unquoted", {{" a b ", "±30%"}}, " a b ,±30%\n"},
    {"comma_quoted", {{"1,5"}}, "\"1,5\"\n"},
    {"quote_doubled", {{"a\"b"}}, "\"a\"\"b\"\n"},
    {"line_ends_quoted", {{"a\nb", "c\rd"}}, "\"a\nb\",\"c\rd\"\n"},
    {"single_empty_field_is_not_an_empty_line", {{""}, {"x"}}, "\"\"\nx\n"},
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvWriterTest : public ::testing::TestWithParam<std::tuple<WriteCase, std::size_t>> {};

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
    if (threshold == 1) {
        EXPECT_EQ(blocks, static_cast<int>(c.records.size())); // one block per record
    }
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvWriterTest,
                         ::testing::Combine(::testing::ValuesIn(kWriteCases),
                                            ::testing::Values(std::size_t{1},
                                                              std::size_t{1} << 16)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_flush" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(CsvRoundTripTest, WrittenRecordsReadBackUnchanged) {
    const Records records = {{"1,5", "a\"b", ""}, {"x\r\ny", " ", "\"\""}, {"", "", ""}};
    std::string out;
    CsvWriter writer([&](std::string_view block) { out.append(block); });
    for (const auto& record : records) {
        writer.Record({record.begin(), record.end()});
    }
    writer.Flush();
    EXPECT_EQ(ReadEverything(out, 1, 1).records, records);
}

// ---------------------------------------------------------------------------

std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(SKARVEL_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing golden file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BatchCase {
    const char* name; // golden files <name>.in.csv and <name>.out.csv
    int status;
    const char* diagnostic;
};

const BatchCase kBatchCases[] = {
    {"default", 0, ""},
    {"boundaries", 0, ""},
    {"unusable", 0, ""},
    {"failures", 1, ""},
    {"layout", 0, ""},
    {"quoting", 1, ""},
    {"unterminated", 2, "line 4: unterminated quoted field"},
    {"stray-quote", 2, "line 6: quote inside an unquoted field"},
    {"text-after-quote", 2, "line 3: text after the closing quote of a field"},
    {"short-record", 2, "line 3: 4 fields where the header has 5"},
    {"long-record", 2, "line 2: 6 fields where the header has 5"},
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchInPiecesTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchInPiecesTest, GivesTheGoldenOutputWhateverTheReadSizes) {
    const BatchCase& c = GetParam();
    CsvReader reader(ReadPieces(ReadGolden(std::string(c.name) + ".in.csv"), 1), 1);
    std::string out;
    CsvWriter writer([&](std::string_view block) { out.append(block); }, 1);
    std::string diagnostic;
    EXPECT_EQ(skarvel::cli::RunCsvBatch(reader, writer, diagnostic), c.status);
    EXPECT_EQ(diagnostic, c.diagnostic);
    EXPECT_EQ(out, ReadGolden(std::string(c.name) + ".out.csv"));
}

INSTANTIATE_TEST_SUITE_P(Csv, BatchInPiecesTest, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
