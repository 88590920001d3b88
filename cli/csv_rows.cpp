// SPDX-License-Identifier: MIT
#include "cli/csv_rows.h"

#include "cli/row.h"

#include <algorithm>

namespace skarvel::cli {

// Adapts CSV text to the batch's rows and cells in both directions. Reading turns each record into
// text cells; writing hands cells to a CsvWriter, with Add, EndRow and Finish each settling the
// delimiter and byte order mark through Start first.
CsvRowSource::CsvRowSource(CsvReader& reader) : reader_(reader) {
    reader_.KeepEmptyLines(true);
}

bool CsvRowSource::Next(std::vector<Cell>& cells) {
    if (!reader_.Next(fields_)) {
        return false;
    }
    // Counted only after a successful read, so the first record is row 1 and the end of input
    // leaves the number unchanged.
    ++row_;
    cells.clear();
    for (const std::string_view field : fields_) {
        cells.push_back(Cell{Cell::Kind::Text, field});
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
    // Looked up at the first write, not at construction, then cleared so it happens once.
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
    // A number cell 41.75 becomes 41,75; a text cell 41.75 keeps its point.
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
    // With no rows written, this still puts out a requested byte order mark.
    Start();
    writer_.Flush();
}

} // namespace skarvel::cli
