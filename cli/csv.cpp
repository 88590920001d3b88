#include "cli/csv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace skarvel::cli {

CsvSyntaxError::CsvSyntaxError(long line, const std::string& reason)
    : std::runtime_error(reason), line_(line) {}

ReadFn ReadFromStream(std::FILE* stream, std::string name) {
    return [stream, name = std::move(name)](char* buffer, std::size_t capacity) {
        const std::size_t n = std::fread(buffer, 1, capacity, stream);
        if (n < capacity && std::ferror(stream)) {
            const int error = errno;
            throw IoError("cannot read " + name + ": " + std::strerror(error));
        }
        return n;
    };
}

WriteFn WriteToStream(std::FILE* stream, std::string name) {
    return [stream, name = std::move(name)](std::string_view block) {
        if (std::fwrite(block.data(), 1, block.size(), stream) != block.size()) {
            const int error = errno;
            throw IoError("cannot write " + name + ": " + std::strerror(error));
        }
    };
}

// ---------------------------------------------------------------------------

CsvReader::CsvReader(ReadFn read, std::size_t chunkSize)
    : read_(std::move(read)), chunkSize_(std::max<std::size_t>(chunkSize, 1)) {}

bool CsvReader::Refill() {
    if (eof_) {
        return false;
    }
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // A record longer than the buffer makes it grow; otherwise its size
    // settles at a chunk plus the longest partial record.
    if (buffer_.size() - end_ < chunkSize_) {
        buffer_.resize(end_ + chunkSize_);
    }
    const std::size_t n = read_(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += n;
    return true;
}

void CsvReader::SkipByteOrderMark() {
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    while (end_ - pos_ < 3 && Refill()) {
    }
    if (end_ - pos_ >= 3 && std::memcmp(buffer_.data() + pos_, kBom, 3) == 0) {
        pos_ += 3;
    }
    bomChecked_ = true;
}

bool CsvReader::Next(std::vector<std::string_view>& fields) {
    if (!bomChecked_) {
        SkipByteOrderMark();
    }
    for (;;) {
        // Skip completely empty lines (LF or CRLF alone).
        while (pos_ < end_) {
            const char c = buffer_[pos_];
            if (c == '\n') {
                ++pos_;
                ++line_;
            } else if (c == '\r' && pos_ + 1 < end_ && buffer_[pos_ + 1] == '\n') {
                pos_ += 2;
                ++line_;
            } else {
                break;
            }
        }
        // A lone CR at the end of the buffer may be the start of a CRLF.
        const bool undecided = pos_ + 1 == end_ && buffer_[pos_] == '\r' && !eof_;
        if (pos_ == end_ || undecided) {
            if (!Refill() && pos_ == end_) {
                return false;
            }
            continue;
        }
        if (ParseRecord(fields) == Parse::Complete) {
            return true;
        }
        Refill();
    }
}

CsvReader::Parse CsvReader::ParseRecord(std::vector<std::string_view>& fields) {
    char* const base = buffer_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    spans_.clear();

    std::size_t i = 0; // scan position, relative to the record start
    bool recordEnded = false;
    while (!recordEnded) {
        if (i < avail && base[i] == '"') {
            const std::size_t begin = i + 1;
            std::size_t j = begin;
            bool doubled = false;
            for (;;) {
                const void* quote = std::memchr(base + j, '"', avail - j);
                if (quote == nullptr) {
                    if (eof_) {
                        throw CsvSyntaxError(line_, "unterminated quoted field");
                    }
                    return Parse::NeedMoreData;
                }
                const auto k = static_cast<std::size_t>(static_cast<const char*>(quote) - base);
                if (k + 1 == avail && !eof_) {
                    return Parse::NeedMoreData; // "" or closing quote: the next byte decides
                }
                if (k + 1 < avail && base[k + 1] == '"') {
                    doubled = true;
                    j = k + 2;
                    continue;
                }
                spans_.push_back({begin, k, doubled});
                i = k + 1;
                break;
            }
            if (i == avail) {
                if (!eof_) {
                    return Parse::NeedMoreData;
                }
                recordEnded = true;
            } else if (base[i] == ',') {
                ++i;
            } else if (base[i] == '\n') {
                ++i;
                recordEnded = true;
            } else if (base[i] == '\r' && i + 1 == avail && !eof_) {
                return Parse::NeedMoreData;
            } else if (base[i] == '\r' && i + 1 < avail && base[i + 1] == '\n') {
                i += 2;
                recordEnded = true;
            } else {
                throw CsvSyntaxError(line_, "text after the closing quote of a field");
            }
        } else {
            std::size_t j = i;
            while (j < avail && base[j] != ',' && base[j] != '\n') {
                if (base[j] == '"') {
                    throw CsvSyntaxError(line_, "quote inside an unquoted field");
                }
                ++j;
            }
            if (j == avail && !eof_) {
                return Parse::NeedMoreData;
            }
            std::size_t fieldEnd = j;
            if (j < avail && base[j] == '\n' && fieldEnd > i && base[fieldEnd - 1] == '\r') {
                --fieldEnd;
            }
            spans_.push_back({i, fieldEnd, false});
            if (j < avail && base[j] == ',') {
                i = j + 1;
            } else {
                i = j == avail ? j : j + 1;
                recordEnded = true;
            }
        }
    }

    // The record's line ends are counted before unescaping, which moves text
    // inside the buffer and leaves stale bytes behind.
    recordLine_ = line_;
    line_ += static_cast<long>(std::count(base, base + i, '\n'));

    // The record is complete: its quoted fields are unescaped in place (the
    // text only shrinks), and the views point into the buffer.
    fields.clear();
    for (const FieldSpan& span : spans_) {
        char* const first = base + span.begin;
        std::size_t length = span.end - span.begin;
        if (span.doubledQuotes) {
            char* out = first;
            for (const char* in = first; in != base + span.end; ++in) {
                *out++ = *in;
                if (*in == '"') {
                    ++in; // skip the second quote of the pair
                }
            }
            length = static_cast<std::size_t>(out - first);
        }
        fields.emplace_back(first, length);
    }
    pos_ += i;
    return Parse::Complete;
}

// ---------------------------------------------------------------------------

bool NeedsQuoting(std::string_view field) noexcept {
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

CsvWriter::CsvWriter(WriteFn write, std::size_t flushThreshold)
    : write_(std::move(write)), flushThreshold_(flushThreshold) {
    out_.reserve(flushThreshold_ + 1024);
}

void CsvWriter::Field(std::string_view text) {
    if (!atRecordStart_) {
        out_ += ',';
    }
    atRecordStart_ = false;
    fieldsInRecord_ += 1;
    if (!NeedsQuoting(text)) {
        out_.append(text);
        return;
    }
    out_ += '"';
    for (const char c : text) {
        if (c == '"') {
            out_ += '"';
        }
        out_ += c;
    }
    out_ += '"';
}

void CsvWriter::EndRecord() {
    // A record of one empty field would be an empty line, which readers skip.
    if (fieldsInRecord_ == 1 && out_.size() == recordStart_) {
        out_ += "\"\"";
    }
    out_ += '\n';
    atRecordStart_ = true;
    fieldsInRecord_ = 0;
    if (out_.size() >= flushThreshold_) {
        Flush();
    }
    recordStart_ = out_.size();
}

void CsvWriter::Record(const std::vector<std::string_view>& fields) {
    for (const std::string_view field : fields) {
        Field(field);
    }
    EndRecord();
}

void CsvWriter::Flush() {
    if (!out_.empty()) {
        write_(out_);
        out_.clear();
    }
    recordStart_ = 0;
}

} // namespace skarvel::cli
