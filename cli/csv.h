// SPDX-License-Identifier: MIT
// Streaming CSV reading and writing for the batch mode of skarvel-calc.
//
// The reader takes UTF-8 (with or without a byte order mark) or UTF-16 with
// its byte order mark, and fields separated by a comma, a semicolon or a tab,
// found from the header line or given by the caller. It hands out one record
// at a time as UTF-8 views into its own buffer, so a million-row file costs no
// allocation per field. A malformed record is still handed out, marked with
// its fault, so that one bad row does not end the batch. The writer collects
// output in one large buffer and hands it to its sink in big blocks.
#pragma once

#include "cli/text_decoding.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// Input that cannot be read on at all: an unterminated quoted field at the end
// of the input, or bytes that are not text in a supported encoding. `line()`
// is the 1-based line where the trouble starts; `what()` is the bare reason
// ("unterminated quoted field").
class CsvSyntaxError : public std::runtime_error {
public:
    CsvSyntaxError(long line, const std::string& reason);
    long line() const noexcept { return line_; }

private:
    long line_;
};

// The field separators a file may use.
inline constexpr char kDelimiters[] = {',', ';', '\t'};

// How fields separated by `delimiter` are described in messages: "separated
// by commas".
std::string CsvSeparation(char delimiter);

// A record with a malformed field. The record is still handed out; the field
// holds its raw text from the file.
struct CsvFault {
    std::size_t field; // 0-based index of the malformed field
    const char* reason;
};

// Reads records from decoded text: fields separated by the delimiter, records
// ended by LF or CRLF (a CR not followed by LF is data), fields optionally
// enclosed in double quotes with embedded quotes doubled. Completely empty
// lines are skipped unless kept (KeepEmptyLines). Without a given delimiter
// the header line decides: the first of the first 20 lines on which one of
// comma, semicolon and tab is found at least four times outside quotes (as
// five columns need), or else the first line holding any of them; on it, the
// one found most often (comma when none is there). A tie between two of them
// leaves the separator unknown, which is a CsvSyntaxError naming --delimiter.
class CsvReader {
public:
    // `legacyEncoding` is the encoding of text without a byte order mark
    // (see TextDecoder); UTF-8 when empty.
    explicit CsvReader(ReadFn read, std::size_t chunkSize = 1 << 16,
                       std::optional<char> delimiter = std::nullopt,
                       std::string legacyEncoding = {});

    // Reads the next record into `fields`; returns false at the end of the
    // input. The views stay valid until the next call. A quote inside an
    // unquoted field, or text after the closing quote of a field, marks the
    // record with a fault (see Fault) and the field keeps its raw text up to
    // the next delimiter. Throws CsvSyntaxError for an unterminated quoted
    // field or undecodable input, and IoError from the ReadFn.
    bool Next(std::vector<std::string_view>& fields);

    // The 1-based line on which the record last returned by Next starts.
    long RecordLine() const noexcept { return recordLine_; }
    // The first malformed field of the record last returned by Next, if any.
    const std::optional<CsvFault>& Fault() const noexcept { return fault_; }
    // The field separator: the given one, or the one the header line showed
    // (known once Next has returned the first record).
    char Delimiter() const noexcept { return delimiter_.value_or(','); }

    // Hands out an empty line as a record without fields instead of skipping
    // it, so that records keep the numbers of the rows a spreadsheet shows.
    void KeepEmptyLines(bool keep) noexcept { keepEmptyLines_ = keep; }

private:
    enum class Parse { Complete, NeedMoreData };

    // Parses one record starting at pos_; on NeedMoreData nothing has been
    // consumed and the buffer must be refilled first.
    Parse ParseRecord(std::vector<std::string_view>& fields);
    // Counts the candidate delimiters outside quotes on the first line.
    void DetectDelimiter();
    // Moves the unconsumed bytes to the front and appends more input. Returns
    // false when the input has ended.
    bool Refill();

    TextDecoder decoder_;
    std::optional<char> delimiter_;
    std::size_t chunkSize_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0; // first unconsumed byte
    std::size_t end_ = 0; // end of valid data
    bool eof_ = false;
    long line_ = 1; // line of buffer_[pos_]
    long recordLine_ = 0;
    std::optional<CsvFault> fault_;
    bool keepEmptyLines_ = false;
    bool lookAheadFailed_ = false; // the separator search met undecodable text

    struct FieldSpan {
        std::size_t begin; // offsets from the record start
        std::size_t end;
        bool doubledQuotes; // content still holds "" pairs
    };
    std::vector<FieldSpan> spans_;
};

// Called with each block of finished output. Throws IoError when it cannot be
// written.
using WriteFn = std::function<void(std::string_view block)>;

// A WriteFn onto a C stream; `name` names it in error messages.
WriteFn WriteToStream(std::FILE* stream, std::string name);

// Whether a field must be enclosed in quotes: it holds the delimiter, a double
// quote, a CR or an LF.
bool NeedsQuoting(std::string_view field, char delimiter = ',') noexcept;

// Writes records with "\n" line ends, quoting a field only when it must be.
// Output is held back until `flushThreshold` bytes have collected, then handed
// to the sink in one block; call Flush at the end (the destructor does not,
// because a failing sink must be able to report its error).
class CsvWriter {
public:
    explicit CsvWriter(WriteFn write, std::size_t flushThreshold = 1 << 16);

    // The field separator of the records written from now on (a comma unless
    // set).
    void SetDelimiter(char delimiter) noexcept { delimiter_ = delimiter; }
    char Delimiter() const noexcept { return delimiter_; }

    void Field(std::string_view text);
    // Bytes written as they are, outside any record (a byte order mark).
    void Raw(std::string_view bytes) {
        out_.append(bytes);
        recordStart_ = out_.size();
    }
    void EndRecord();
    void Record(const std::vector<std::string_view>& fields);
    void Flush();

private:
    WriteFn write_;
    std::size_t flushThreshold_;
    char delimiter_ = ',';
    std::string out_;
    bool atRecordStart_ = true;
    int fieldsInRecord_ = 0;
    std::size_t recordStart_ = 0; // offset in out_ where the current record began
};

} // namespace skarvel::cli
