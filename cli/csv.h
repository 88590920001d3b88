// Streaming CSV reading and writing (RFC 4180, UTF-8) for the batch mode of
// skarvel-calc.
//
// The reader hands out one record at a time as views into its own buffer, so a
// million-row file costs no allocation per field; the writer collects output in
// one large buffer and hands it to its sink in big blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::cli {

// Malformed CSV. `line()` is the 1-based line on which the offending record
// starts; `what()` is the bare reason ("unterminated quoted field").
class CsvSyntaxError : public std::runtime_error {
public:
    CsvSyntaxError(long line, const std::string& reason);
    long line() const noexcept { return line_; }

private:
    long line_;
};

// Reading or writing the underlying file failed (with the system's reason).
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills `buffer` with up to `capacity` bytes and returns how many it wrote;
// 0 means end of input. Throws IoError when the input cannot be read.
using ReadFn = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// A ReadFn over a C stream (opened in binary mode). `name` names the stream in
// error messages.
ReadFn ReadFromStream(std::FILE* stream, std::string name);

// Reads records from a byte stream: fields separated by ",", records ended by
// LF or CRLF (a CR not followed by LF is data), fields optionally enclosed in
// double quotes with embedded quotes doubled. A leading UTF-8 byte order mark
// is dropped, and completely empty lines are skipped.
class CsvReader {
public:
    explicit CsvReader(ReadFn read, std::size_t chunkSize = 1 << 16);

    // Reads the next record into `fields`; returns false at the end of the
    // input. The views stay valid until the next call. Throws CsvSyntaxError
    // for an unterminated quoted field, a quote inside an unquoted field or
    // text after a closing quote, and IoError from the ReadFn.
    bool Next(std::vector<std::string_view>& fields);

    // The 1-based line on which the record last returned by Next starts.
    long RecordLine() const noexcept { return recordLine_; }

private:
    enum class Parse { Complete, NeedMoreData };

    // Parses one record starting at pos_; on NeedMoreData nothing has been
    // consumed and the buffer must be refilled first.
    Parse ParseRecord(std::vector<std::string_view>& fields);
    // Moves the unconsumed bytes to the front and appends more input. Returns
    // false when the input has ended.
    bool Refill();
    void SkipByteOrderMark();

    ReadFn read_;
    std::size_t chunkSize_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0; // first unconsumed byte
    std::size_t end_ = 0; // end of valid data
    bool eof_ = false;
    bool bomChecked_ = false;
    long line_ = 1; // line of buffer_[pos_]
    long recordLine_ = 0;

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

// Whether a field must be enclosed in quotes: it holds a comma, a double
// quote, a CR or an LF.
bool NeedsQuoting(std::string_view field) noexcept;

// Writes records with "\n" line ends, quoting a field only when it must be.
// Output is held back until `flushThreshold` bytes have collected, then handed
// to the sink in one block; call Flush at the end (the destructor does not,
// because a failing sink must be able to report its error).
class CsvWriter {
public:
    explicit CsvWriter(WriteFn write, std::size_t flushThreshold = 1 << 16);

    void Field(std::string_view text);
    void EndRecord();
    void Record(const std::vector<std::string_view>& fields);
    void Flush();

private:
    WriteFn write_;
    std::size_t flushThreshold_;
    std::string out_;
    bool atRecordStart_ = true;
    int fieldsInRecord_ = 0;
    std::size_t recordStart_ = 0; // offset in out_ where the current record began
};

} // namespace skarvel::cli
