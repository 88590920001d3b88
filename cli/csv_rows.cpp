// SPDX-License-Identifier: MIT
#include "cli/csv_rows.h"

#include "cli/row.h"

#include <algorithm>
#include <array>

namespace skarvel::cli {

bool PlainDecimal(std::string_view text, char separator) {
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::size_t intStart = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    const std::size_t intDigits = at - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) {
        return false;
    }
    std::size_t fracDigits = 0;
    if (at < text.size() && text[at] == separator) {
        const std::size_t fracStart = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        fracDigits = at - fracStart;
        if (fracDigits == 0) {
            return false;
        }
    }
    if (at != text.size()) {
        return false;
    }
    // Significant digits: leading zeros ("0.05") and trailing zeros of the
    // fraction ("2.50") hold nothing.
    const std::string_view digits = text.substr(intStart);
    const std::array<char, 2> zeroOrSeparator = {'0', separator};
    const std::size_t first = digits.find_first_not_of(std::string_view(zeroOrSeparator.data(), 2));
    if (first == std::string_view::npos) {
        return true; // zero
    }
    std::size_t last = digits.size();
    if (fracDigits > 0) {
        last = digits.find_last_not_of('0') + 1;
    }
    std::size_t significant = last - first;
    if (digits.find(separator, first) < last) {
        --significant;
    }
    return significant <= 15;
}

CsvRowSource::CsvRowSource(CsvReader& reader, bool decimalComma)
    : reader_(reader), decimalComma_(decimalComma) {
    reader_.KeepEmptyLines(true);
}

bool CsvRowSource::Next(std::vector<Cell>& cells) {
    if (!reader_.Next(fields_)) {
        return false;
    }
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
    Start();
    writer_.EndRecord();
}

void CsvRowSink::Finish() {
    Start();
    writer_.Flush();
}

} // namespace skarvel::cli
