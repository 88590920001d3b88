// SPDX-License-Identifier: MIT
#include "cli/csv.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

namespace {

constexpr const char* kSaveAdvice = "; save the file as UTF-8, or as UTF-16 with a byte order mark";

std::string HexByte(unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += kDigits[byte >> 4U];
    text += kDigits[byte & 0xFU];
    return text;
}

enum class Utf8Status { Valid, Incomplete, Invalid };

// Checks `text[0, size)` as UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF). Returns Valid, or where the first character that is
// truncated by the end of the text (Incomplete) or malformed (Invalid) starts.
Utf8Status CheckUtf8(const char* text, std::size_t size, std::size_t& stop) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        // Plain ASCII, eight bytes at a time: almost every byte of a CSV file.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i == size) {
            break;
        }
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80; // range of the second byte
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        } else {
            stop = i;
            return Utf8Status::Invalid;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == size) {
                stop = i;
                return Utf8Status::Incomplete;
            }
            const unsigned char byte = p[i + k];
            const bool ok = k == 1 ? byte >= low && byte <= high : (byte & 0xC0U) == 0x80U;
            if (!ok) {
                stop = i;
                return Utf8Status::Invalid;
            }
        }
        i += length;
    }
    return Utf8Status::Valid;
}

void AppendUtf8(char* out, std::size_t& n, std::uint32_t code) {
    if (code < 0x80) {
        out[n++] = static_cast<char>(code);
    } else if (code < 0x800) {
        out[n++] = static_cast<char>(0xC0U | (code >> 6U));
        out[n++] = static_cast<char>(0x80U | (code & 0x3FU));
    } else if (code < 0x10000) {
        out[n++] = static_cast<char>(0xE0U | (code >> 12U));
        out[n++] = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out[n++] = static_cast<char>(0x80U | (code & 0x3FU));
    } else {
        out[n++] = static_cast<char>(0xF0U | (code >> 18U));
        out[n++] = static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
        out[n++] = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        out[n++] = static_cast<char>(0x80U | (code & 0x3FU));
    }
}

} // namespace

TextDecoder::TextDecoder(ReadFn read) : read_(std::move(read)) {}

void TextDecoder::DetectEncoding() {
    // The longest mark that matters has four bytes; a short read does not
    // mean the end of the input.
    char head[4];
    while (carry_.size() < 4 && !eof_) {
        const std::size_t n = read_(head, 4 - carry_.size());
        if (n == 0) {
            eof_ = true;
        }
        carry_.append(head, n);
    }
    const auto startsWith = [this](std::string_view mark) {
        return std::string_view(carry_).substr(0, mark.size()) == mark;
    };
    using namespace std::string_view_literals;
    encoding_ = Encoding::Utf8;
    if (startsWith("\xEF\xBB\xBF"sv)) {
        carry_.erase(0, 3);
    } else if (startsWith("\xFF\xFE\0\0"sv) || startsWith("\0\0\xFE\xFF"sv)) {
        pendingError_ = std::string("UTF-32 text is not supported") + kSaveAdvice;
    } else if (startsWith("\xFF\xFE"sv)) {
        encoding_ = Encoding::Utf16Le;
        carry_.erase(0, 2);
    } else if (startsWith("\xFE\xFF"sv)) {
        encoding_ = Encoding::Utf16Be;
        carry_.erase(0, 2);
    }
}

std::size_t TextDecoder::Read(char* buffer, std::size_t capacity) {
    if (encoding_ == Encoding::Unknown) {
        DetectEncoding();
    }
    if (pendingError_) {
        throw DecodeError(*pendingError_);
    }
    return encoding_ == Encoding::Utf8 ? ReadUtf8(buffer, capacity) : ReadUtf16(buffer, capacity);
}

std::size_t TextDecoder::ReadUtf8(char* buffer, std::size_t capacity) {
    // The input is read straight into the caller's buffer and checked there;
    // only the bytes of a character cut off by the read are held back.
    std::size_t n = carry_.size();
    std::memcpy(buffer, carry_.data(), n);
    carry_.clear();
    for (;;) {
        if (!eof_ && n < capacity) {
            const std::size_t got = read_(buffer + n, capacity - n);
            eof_ = got == 0;
            n += got;
        }
        std::size_t stop = 0;
        const Utf8Status status = CheckUtf8(buffer, n, stop);
        if (status == Utf8Status::Valid) {
            return n;
        }
        if (status == Utf8Status::Incomplete && !eof_) {
            if (stop > 0) {
                carry_.assign(buffer + stop, n - stop);
                return stop;
            }
            continue; // fewer than four bytes of one character so far
        }
        pendingError_ = "not valid UTF-8 (byte " +
                        HexByte(static_cast<unsigned char>(buffer[stop])) + ")" + kSaveAdvice;
        if (stop == 0) {
            throw DecodeError(*pendingError_);
        }
        return stop;
    }
}

bool TextDecoder::FillRaw(std::size_t want) {
    raw_.assign(carry_.begin(), carry_.end());
    carry_.clear();
    if (eof_ || raw_.size() >= want) {
        return !raw_.empty();
    }
    const std::size_t held = raw_.size();
    raw_.resize(want);
    const std::size_t got = read_(raw_.data() + held, want - held);
    eof_ = got == 0;
    raw_.resize(held + got);
    return !raw_.empty();
}

std::size_t TextDecoder::ReadUtf16(char* buffer, std::size_t capacity) {
    const bool little = encoding_ == Encoding::Utf16Le;
    // A code unit gives at most three bytes, a surrogate pair four.
    const std::size_t units = capacity / 3;
    for (;;) {
        if (!FillRaw(units * 2 + carry_.size())) {
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(raw_.data());
        const auto unit = [p, little](std::size_t i) {
            return little ? static_cast<std::uint32_t>(p[i] | (p[i + 1] << 8U))
                          : static_cast<std::uint32_t>((p[i] << 8U) | p[i + 1]);
        };
        const std::size_t size = raw_.size();
        std::size_t n = 0;
        std::size_t i = 0;
        std::optional<std::string> error;
        bool starved = false; // stopped for want of input rather than of room
        while (n + 4 <= capacity) {
            if (i + 1 >= size) {
                starved = true;
                break;
            }
            const std::uint32_t u = unit(i);
            if (u < 0xD800 || u > 0xDFFF) {
                AppendUtf8(buffer, n, u);
                i += 2;
                continue;
            }
            if (u <= 0xDBFF && i + 3 >= size) {
                starved = true; // the second half of the pair has not arrived yet
                break;
            }
            const std::uint32_t second = u <= 0xDBFF ? unit(i + 2) : 0;
            if (second < 0xDC00 || second > 0xDFFF) {
                error = "not valid UTF-16 (unpaired surrogate " +
                        HexByte(static_cast<unsigned char>(u >> 8U)) +
                        HexByte(static_cast<unsigned char>(u & 0xFFU)).substr(2) + ")" +
                        kSaveAdvice;
                break;
            }
            AppendUtf8(buffer, n, 0x10000 + ((u - 0xD800) << 10U) + (second - 0xDC00));
            i += 4;
        }
        if (!error) {
            carry_.assign(raw_.data() + i, size - i);
            if (eof_ && starved && !carry_.empty()) {
                error =
                    std::string("the UTF-16 text ends in the middle of a character") + kSaveAdvice;
            }
        }
        if (error) {
            pendingError_ = std::move(error);
            if (n == 0) {
                throw DecodeError(*pendingError_);
            }
            return n;
        }
        if (n > 0 || eof_) {
            return n;
        }
    }
}

// ---------------------------------------------------------------------------

CsvReader::CsvReader(ReadFn read, std::size_t chunkSize, std::optional<char> delimiter)
    : decoder_(std::move(read)), delimiter_(delimiter),
      chunkSize_(std::max<std::size_t>(chunkSize, 4)) {}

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
    std::size_t n = 0;
    try {
        n = decoder_.Read(buffer_.data() + end_, buffer_.size() - end_);
    } catch (const DecodeError& e) {
        // Everything before the fault is in the buffer and ends on the
        // fault's line.
        const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(pos_);
        const auto last = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
        throw CsvSyntaxError(line_ + static_cast<long>(std::count(first, last, '\n')), e.what());
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += n;
    return true;
}

void CsvReader::DetectDelimiter() {
    for (;;) {
        std::size_t counts[std::size(kDelimiters)] = {};
        bool inQuotes = false;
        bool lineEnded = false;
        for (std::size_t k = pos_; k < end_ && !lineEnded; ++k) {
            const char c = buffer_[k];
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes) {
                lineEnded = c == '\n';
                for (std::size_t d = 0; d < std::size(kDelimiters); ++d) {
                    counts[d] += c == kDelimiters[d] ? 1 : 0;
                }
            }
        }
        if (lineEnded || eof_ || !Refill()) {
            const std::size_t best = static_cast<std::size_t>(
                std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
            delimiter_ = kDelimiters[best];
            return;
        }
    }
}

bool CsvReader::Next(std::vector<std::string_view>& fields) {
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
        if (!delimiter_) {
            DetectDelimiter();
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
    const char delimiter = *delimiter_;
    spans_.clear();
    std::optional<CsvFault> fault;

    // Finds the end of an unquoted stretch: the next delimiter or LF, or the
    // end of the data. Sets `quoted` when a quote is among the bytes.
    const auto scanUnquoted = [&](std::size_t from, bool& quoted) {
        std::size_t j = from;
        while (j < avail && base[j] != delimiter && base[j] != '\n') {
            quoted = quoted || base[j] == '"';
            ++j;
        }
        return j;
    };
    // Adds the field [begin, j) that ends at a delimiter, an LF or the end of
    // the data at `j`, dropping the CR of a CRLF; returns whether the record
    // ended with it.
    std::size_t i = 0; // scan position, relative to the record start
    const auto endUnquoted = [&](std::size_t begin, std::size_t j) {
        std::size_t fieldEnd = j;
        if (j < avail && base[j] == '\n' && fieldEnd > begin && base[fieldEnd - 1] == '\r') {
            --fieldEnd;
        }
        spans_.push_back({begin, fieldEnd, false});
        if (j < avail && base[j] == delimiter) {
            i = j + 1;
            return false;
        }
        i = j == avail ? j : j + 1;
        return true;
    };
    const auto markFault = [&](const char* reason) {
        if (!fault) {
            fault = CsvFault{spans_.size(), reason};
        }
    };

    bool recordEnded = false;
    while (!recordEnded) {
        if (i < avail && base[i] == '"') {
            const std::size_t open = i;
            const std::size_t begin = i + 1;
            std::size_t j = begin;
            bool doubled = false;
            std::size_t close = 0;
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
                close = k;
                break;
            }
            i = close + 1;
            if (i == avail) {
                if (!eof_) {
                    return Parse::NeedMoreData;
                }
                spans_.push_back({begin, close, doubled});
                recordEnded = true;
            } else if (base[i] == delimiter) {
                spans_.push_back({begin, close, doubled});
                ++i;
            } else if (base[i] == '\n') {
                spans_.push_back({begin, close, doubled});
                ++i;
                recordEnded = true;
            } else if (base[i] == '\r' && i + 1 == avail && !eof_) {
                return Parse::NeedMoreData;
            } else if (base[i] == '\r' && i + 1 < avail && base[i + 1] == '\n') {
                spans_.push_back({begin, close, doubled});
                i += 2;
                recordEnded = true;
            } else {
                // Text after the closing quote: the field keeps its raw text,
                // quotes and all, up to the next delimiter or line end.
                bool quoted = false;
                const std::size_t end = scanUnquoted(i, quoted);
                if (end == avail && !eof_) {
                    return Parse::NeedMoreData;
                }
                markFault("text after the closing quote of a field");
                recordEnded = endUnquoted(open, end);
            }
        } else {
            bool quoted = false;
            const std::size_t end = scanUnquoted(i, quoted);
            if (end == avail && !eof_) {
                return Parse::NeedMoreData;
            }
            if (quoted) {
                markFault("quote inside an unquoted field");
            }
            recordEnded = endUnquoted(i, end);
        }
    }

    // The record's line ends are counted before unescaping, which moves text
    // inside the buffer and leaves stale bytes behind.
    recordLine_ = line_;
    line_ += static_cast<long>(std::count(base, base + i, '\n'));
    fault_ = fault;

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

bool NeedsQuoting(std::string_view field, char delimiter) noexcept {
    for (const char c : field) {
        if (c == delimiter || c == '"' || c == '\r' || c == '\n') {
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
        out_ += delimiter_;
    }
    atRecordStart_ = false;
    fieldsInRecord_ += 1;
    if (!NeedsQuoting(text, delimiter_)) {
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
