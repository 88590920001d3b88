// SPDX-License-Identifier: MIT
#include "cli/csv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace skarvel::cli {

CsvSyntaxError::CsvSyntaxError(long line, const std::string& reason)
    : std::runtime_error(reason), line_(line) {}

WriteFn WriteToStream(std::FILE* stream, std::string name) {
    return [stream, name = std::move(name)](std::string_view block) {
        if (std::fwrite(block.data(), 1, block.size(), stream) != block.size()) {
            const int error = errno;
            throw IoError("cannot write " + name + ": " + std::strerror(error));
        }
    };
}

// ---------------------------------------------------------------------------

std::string CsvSeparation(char delimiter) {
    switch (delimiter) {
    case ';':
        return "separated by semicolons";
    case '\t':
        return "separated by tabs";
    default:
        return "separated by commas";
    }
}

CsvReader::CsvReader(ReadFn read, std::size_t chunkSize, std::optional<char> delimiter,
                     std::string legacyEncoding)
    : decoder_(std::move(read), std::move(legacyEncoding)), delimiter_(delimiter),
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
    // The lines a header may be on; title lines above it may hold no
    // separator at all, or a stray comma in a sentence.
    constexpr int kHeaderLines = 20;
    constexpr std::size_t kColumnSeparators = 4;
    for (;;) {
        using Counts = std::array<std::size_t, std::size(kDelimiters)>;
        std::optional<std::pair<Counts, long>> chosen; // the counts, and their line
        std::optional<std::pair<Counts, long>> firstWithAny;
        Counts counts{};
        bool inQuotes = false;
        int lines = 0;
        long line = line_;
        std::size_t k = pos_;
        for (; k < end_ && lines < kHeaderLines && !chosen; ++k) {
            const char c = buffer_[k];
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes && c == '\n') {
                const std::size_t most = *std::max_element(counts.begin(), counts.end());
                if (most >= kColumnSeparators) {
                    chosen.emplace(counts, line);
                } else if (most > 0 && !firstWithAny) {
                    firstWithAny.emplace(counts, line);
                }
                counts.fill(0);
                ++lines;
            } else if (!inQuotes) {
                for (std::size_t d = 0; d < std::size(kDelimiters); ++d) {
                    counts[d] += c == kDelimiters[d] ? 1 : 0;
                }
            }
            line += c == '\n' ? 1 : 0;
        }
        const bool seenEnough = chosen || lines >= kHeaderLines;
        if (!seenEnough && !eof_ && !lookAheadFailed_) {
            try {
                if (Refill()) {
                    continue;
                }
            } catch (const CsvSyntaxError&) {
                // Undecodable text further on: the lines before it decide, and
                // the error comes up again when the reading gets there.
                lookAheadFailed_ = true;
                continue;
            }
        }
        if (!chosen && !seenEnough) {
            // The last line, without a line end.
            const std::size_t most = *std::max_element(counts.begin(), counts.end());
            if (most >= kColumnSeparators) {
                chosen.emplace(counts, line);
            } else if (most > 0 && !firstWithAny) {
                firstWithAny.emplace(counts, line);
            }
        }
        if (!chosen) {
            chosen = firstWithAny;
        }
        if (!chosen) {
            delimiter_ = kDelimiters[0];
            return;
        }
        const Counts& found = chosen->first;
        const auto best =
            static_cast<std::size_t>(std::max_element(found.begin(), found.end()) - found.begin());
        for (std::size_t d = best + 1; d < found.size(); ++d) {
            if (found[d] == found[best]) {
                static const char* const kNames[] = {"commas", "semicolons", "tabs"};
                throw CsvSyntaxError(chosen->second,
                                     std::string("the header line holds as many ") + kNames[best] +
                                         " as " + kNames[d] +
                                         "; name the field separator with --delimiter");
            }
        }
        delimiter_ = kDelimiters[best];
        return;
    }
}

bool CsvReader::Next(std::vector<std::string_view>& fields) {
    for (;;) {
        // Skip completely empty lines (LF or CRLF alone), or hand each out as
        // a record without fields.
        while (pos_ < end_) {
            const char c = buffer_[pos_];
            std::size_t length = 0;
            if (c == '\n') {
                length = 1;
            } else if (c == '\r' && pos_ + 1 < end_ && buffer_[pos_ + 1] == '\n') {
                length = 2;
            } else {
                break;
            }
            pos_ += length;
            ++line_;
            if (keepEmptyLines_) {
                fields.clear();
                fault_.reset();
                recordLine_ = line_ - 1;
                return true;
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
