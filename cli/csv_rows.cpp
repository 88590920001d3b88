// SPDX-License-Identifier: MIT
#include "cli/csv_rows.h"

#include "cli/row.h"

#include <algorithm>

namespace skarvel::cli {

// Converts CSV records to cells and cells back to CSV records, changing decimal commas to points
// on the way in and points to commas on the way out. The source asks its reader for a record, lets
// the number test pick the kind of each field, and hands out views rather than copies, so a row's
// texts last only until the next one is read. The sink settles the delimiter and byte order mark
// just before its first output, then passes fields to the writer, which holds them until flushed.
bool PlainDecimal(std::string_view text, char separator) {
    // Called for every field of a CSV file: one pass, no allocation.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* at = text.data();
    const char* const end = at + text.size();
    if (at != end && (*at == '-' || *at == '+')) {
        ++at;
    }
    const char* const whole = at;
    while (at != end && digit(*at)) {
        ++at;
    }
    const auto wholeDigits = static_cast<std::size_t>(at - whole);
    // "0" and "0.5" pass with their single whole digit, while ".5" and "0012" are refused.
    if (wholeDigits == 0 || (wholeDigits > 1 && *whole == '0')) {
        return false;
    }
    const char* fraction = at;
    const char* fractionEnd = at;
    if (at != end && *at == separator) {
        fraction = ++at;
        while (at != end && digit(*at)) {
            ++at;
        }
        fractionEnd = at;
        if (fraction == fractionEnd) {
            return false;
        }
    }
    // Leftover characters rule the text out: "1e3" stops at the "e", "1.2.3" at the second point.
    if (at != end) {
        return false;
    }
    // Significant digits: the zeros of "0.05" before its 5 and the trailing
    // zeros of "2.50" hold nothing.
    while (fractionEnd != fraction && fractionEnd[-1] == '0') {
        --fractionEnd;
    }
    if (*whole != '0') {
        return wholeDigits + static_cast<std::size_t>(fractionEnd - fraction) <= 15;
    }
    while (fraction != fractionEnd && *fraction == '0') {
        ++fraction;
    }
    return fractionEnd - fraction <= 15;
}

CsvRowSource::CsvRowSource(CsvReader& reader, bool decimalComma)
    : reader_(reader), decimalComma_(decimalComma) {
    reader_.KeepEmptyLines(true);
}

bool CsvRowSource::Next(std::vector<Cell>& cells) {
    if (!reader_.Next(fields_)) {
        return false;
    }
    // Counts records, empty ones included, so a quoted field spanning several lines still adds one
    // row.
    ++row_;
    cells.clear();
    const char separator = decimalComma_ ? ',' : '.';
    points_.clear();
    if (decimalComma_) {
        // Room for every field, so that appending never moves the texts
        // already handed out.
        std::size_t size = 0;
        for (const std::string_view field : fields_) {
            size += field.size();
        }
        points_.reserve(size);
    }
    for (const std::string_view field : fields_) {
        // With a decimal comma, "41.75" fails this test and stays text.
        if (!PlainDecimal(field, separator)) {
            cells.push_back(Cell{Cell::Kind::Text, field});
        } else if (separator == '.' || field.find(',') == std::string_view::npos) {
            cells.push_back(Cell{Cell::Kind::Number, field});
        } else {
            const std::size_t begin = points_.size();
            points_ += field;
            std::replace(points_.begin() + static_cast<std::ptrdiff_t>(begin), points_.end(), ',',
                         '.');
            cells.push_back(
                Cell{Cell::Kind::Number, std::string_view(points_).substr(begin, field.size())});
        }
    }
    return true;
}

std::optional<RowSource::Fault> CsvRowSource::RowFault() const {
    if (const auto& fault = reader_.Fault()) {
        return Fault{fault->field, fault->reason};
    }
    return std::nullopt;
}

CsvRowSink::CsvRowSink(CsvWriter& writer, bool decimalComma, bool byteOrderMark)
    : writer_(writer), decimalComma_(decimalComma), byteOrderMark_(byteOrderMark) {}

void CsvRowSink::Start() {
    // Clearing the pointer makes this a one-time step; the reader's delimiter must be known by
    // now, since Delimiter() answers with a comma until then.
    if (delimiterFrom_ != nullptr) {
        writer_.SetDelimiter(delimiterFrom_->Delimiter());
        delimiterFrom_ = nullptr;
    }
    if (byteOrderMark_) {
        writer_.Raw("\xEF\xBB\xBF");
        byteOrderMark_ = false;
    }
}

void CsvRowSink::Add(const Cell& cell) {
    Start();
    if (cell.kind == Cell::Kind::Uncomputed) {
        writer_.Field({}); // a formula without a value has nothing to show
        return;
    }
    if (cell.kind == Cell::Kind::Number && decimalComma_ &&
        cell.text.find('.') != std::string_view::npos) {
        // The buffer can be reused for each number because Field copies the text into the writer's
        // output.
        number_.assign(cell.text);
        std::replace(number_.begin(), number_.end(), '.', ',');
        writer_.Field(number_);
        return;
    }
    writer_.Field(cell.text);
}

void CsvRowSink::AddInputCell(const Cell& cell) {
    AddFormulaGuarded(*this, cell);
}

void CsvRowSink::EndRow(RowStyle) {
    // A row without cells never reaches Add, so the first output may begin here.
    Start();
    writer_.EndRecord();
}

void CsvRowSink::Finish() {
    // With no rows at all, this still puts out the byte order mark if one was asked for.
    Start();
    writer_.Flush();
}

} // namespace skarvel::cli
