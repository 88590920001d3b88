// SPDX-License-Identifier: MIT
#include "cli/batch.h"

#include "calc/ascii.h"
#include "cli/csv_rows.h"
#include "cli/row.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace skarvel::cli {

namespace {

std::string RowPrefix(long row) {
    return "row " + std::to_string(row) + ": ";
}

// The size test must come first: for a text shorter than `end` the subtraction would wrap around
// and substr would throw.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A header name as it is compared: without any blanks, without a trailing
// colon or unit in brackets or parentheses ("L [mm]", "Fa0 (N)", "导程：",
// "预压负荷（N）"), in lower case.
std::string HeaderKey(std::string_view name) {
    // Blanks go first, so that the suffix tests below see the colon or bracket as the last bytes.
    // BlankLength gives the length of the blank in bytes, zero where there is none, so a blank of
    // several bytes is skipped whole.
    std::string key;
    for (std::size_t i = 0; i < name.size();) {
        if (const std::size_t blank = BlankLength(name, i)) {
            i += blank;
        } else {
            key += AsciiLower(name[i++]);
        }
    }
    using namespace std::string_view_literals;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kBrackets = {{
        {"["sv, "]"sv},
        {"("sv, ")"sv},
        {"\uFF08"sv, "\uFF09"sv}, // full-width parentheses
        {"\u3010"sv, "\u3011"sv}, // lenticular brackets
    }};
    // Removing one ending can bring another to light, so the passes go on until one removes
    // nothing. "L [mm] (x):" is "l[mm](x):" by now; the first pass takes the colon and then "(x)",
    // the second takes "[mm]", and the third finds "l" unchanged and ends the loop.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const std::string_view colon : {":"sv, "\uFF1A"sv}) {
            // The strict comparison keeps a name that is nothing but a colon. With the `at > 0`
            // test for brackets it means that stripping never empties a key, so an empty key comes
            // from a name that was empty or all blanks.
            if (key.size() > colon.size() && EndsWith(key, colon)) {
                key.resize(key.size() - colon.size());
                stripped = true;
            }
        }
        for (const auto& [open, close] : kBrackets) {
            if (!EndsWith(key, close)) {
                continue;
            }
            // The search from the end finds the last group, so "a(b)(c)" loses "(c)" in this pass
            // and "(b)" in the next. A name such as "(N)" starts with its bracket and stays "(n)".
            const std::size_t at = key.rfind(open);
            if (at != std::string::npos && at > 0) {
                key.resize(at);
                stripped = true;
            }
        }
    }
    return key;
}

// The names the batch reads, as the user sees them in messages.
std::string_view ReadColumnName(std::size_t column) {
    // The read columns are numbered with the inputs first, in the order of kInputNames; an index
    // past them means the class column.
    return column < kInputNames.size() ? kInputNames[column] : std::string_view("class");
}

// The header keys each column the batch reads is known by.
std::array<std::vector<std::string>, kReadColumns> ColumnKeys(const BatchOptions& options) {
    std::array<std::vector<std::string>, kReadColumns> keys;
    for (std::size_t c = 0; c < kReadColumns; ++c) {
        // A name given by the user replaces both built-in keys, so the column is then no longer
        // found under its usual name. Both sides of the later comparison go through HeaderKey, so
        // the given name may differ from the header in case, blanks and unit.
        if (!options.columnNames[c].empty()) {
            keys[c].push_back(HeaderKey(options.columnNames[c]));
        } else {
            keys[c].push_back(HeaderKey(ReadColumnName(c)));
            keys[c].push_back(HeaderKey(c < kInputLabels.size() ? kInputLabels[c] : kClassLabel));
        }
    }
    return keys;
}

// Appends `text` with its control characters spelled out ("\\n", "\\x01"), so
// that a message quoting a field stays on one line of standard error.
void AppendPrintable(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : text) {
        // char may be signed, and a byte from 0x80 up would then be negative and pass for a
        // control character. As unsigned, the bytes of UTF-8 characters fall through to the last
        // branch and are copied as they are.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // The high half of the byte gives the first digit and the low half the second: 0x1B
            // has the halves 1 and 11 and becomes "\x1B".
            out += "\\x";
            out += kDigits[byte >> 4U];
            out += kDigits[byte & 0xFU];
        } else {
            out += c;
        }
    }
}

// A row kept while the header is still to be found.
struct HeldRow {
    // The texts are copies, because RunBatch has the source fill the same cell vector again for
    // the next row. texts and kinds run in parallel: entry i of both describes cell i.
    std::vector<std::string> texts;
    std::vector<Cell::Kind> kinds;
    long number = 0;
    std::optional<RowSource::Fault> fault;

    // Appends without clearing, so a HeldRow takes one row in its life; RunBatch makes a new one
    // for each row it holds.
    void Take(const std::vector<Cell>& cells, long row, std::optional<RowSource::Fault> f) {
        for (const Cell& cell : cells) {
            texts.emplace_back(cell.text);
            kinds.push_back(cell.kind);
        }
        number = row;
        fault = f;
    }
    std::vector<Cell> Cells() const {
        std::vector<Cell> cells;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            cells.push_back(Cell{kinds[i], texts[i]});
        }
        return cells;
    }
};

// Where the columns the batch reads stand in a row that may be the header.
struct HeaderMatch {
    // at[c] is the 0-based position in the row of the cell naming read column c, with c numbered
    // as in ReadColumnName; it is empty when no cell names that column.
    std::array<std::optional<std::size_t>, kReadColumns> at;
    std::optional<std::size_t> repeated; // a column named twice
    std::size_t found = 0;               // how many of the five inputs are named

    // The class column is left out of the count, so a header without one is still complete.
    bool Complete() const { return found == kInputNames.size(); }
};

// Compares each text cell's key with the keys of each read column. The first cell that fits a
// column keeps it; a later one only marks the column as repeated. The inner loop does not stop at
// a hit, so where two columns share a key one cell serves both; ColumnNameClash looks for such
// sharing.
HeaderMatch MatchHeader(const std::vector<Cell>& cells,
                        const std::array<std::vector<std::string>, kReadColumns>& keys) {
    HeaderMatch match;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].kind != Cell::Kind::Text) {
            continue;
        }
        const std::string key = HeaderKey(cells[i].text);
        if (key.empty()) {
            continue;
        }
        for (std::size_t c = 0; c < kReadColumns; ++c) {
            if (std::find(keys[c].begin(), keys[c].end(), key) == keys[c].end()) {
                continue;
            }
            if (match.at[c]) {
                // value_or keeps the first repeated column, the one the message will name. It can
                // be the class column as well as an input.
                match.repeated = match.repeated.value_or(c);
            } else {
                match.at[c] = i;
                match.found += c < kInputNames.size() ? 1 : 0;
            }
        }
    }
    return match;
}

bool IsBlankRow(const std::vector<Cell>& cells) {
    // all_of is true for an empty range, so a row without cells is blank too. A cell of a kind
    // other than Empty or Text makes the row count as filled, whatever its text.
    return std::all_of(cells.begin(), cells.end(), [](const Cell& cell) {
        return cell.kind == Cell::Kind::Empty ||
               (cell.kind == Cell::Kind::Text && TrimBlanks(cell.text).empty());
    });
}

// The names of the result columns, each made unique against the input's
// header: a name the input already uses gets "_result" appended.
std::vector<std::string> ResultNames(const OutputLayout& layout, const std::vector<Cell>& header) {
    std::vector<std::string> taken;
    taken.reserve(header.size());
    for (const Cell& cell : header) {
        taken.push_back(HeaderKey(cell.text));
    }
    std::vector<std::string> names = OutputColumns(layout);
    for (std::string& name : names) {
        // Names are compared by key, so a result called "Rate" clashes with an input column "rate
        // (%)" and becomes "Rate_result". If the input has that name as well, the suffix is added
        // once more. The loop ends because the name grows while the list of taken keys stays the
        // same.
        while (std::find(taken.begin(), taken.end(), HeaderKey(name)) != taken.end()) {
            name += "_result";
        }
    }
    return names;
}

// Reports failed rows: the first ones in full, then only their number. The
// lines are held until the input has been read to its end, so that a run that
// turns out unusable as a whole says only that.
class FailureReport {
public:
    // Keeps a reference to the diagnostic function, which must therefore outlive the report.
    FailureReport(const DiagnosticFn& diagnostic, std::size_t shown)
        : diagnostic_(diagnostic), shown_(shown) {}

    // `columns` names the columns behind the failure ("column Ph",
    // "columns dp, Ph, Fa0"), or is empty.
    void RowFailed(long row, std::string_view columns, const std::string& message) {
        // The count goes up before the limit is tested, so failures beyond the limit still enter
        // the totals and AnyFailed. A limit of zero holds no line and leaves just the counts.
        if (++failed_ > shown_) {
            return;
        }
        std::string text = "row " + std::to_string(row);
        if (!columns.empty()) {
            text += ", ";
            AppendPrintable(text, columns);
        }
        text += ": ";
        AppendPrintable(text, message);
        held_.push_back(std::move(text));
    }

    // `rows` is the number of rows calculated, for the total. With a limit of 2 and 5 failures in
    // 40 rows this gives the two held lines, "3 more failed rows left out" and "5 of 40 rows
    // failed"; without failures it says nothing.
    void Finish(std::size_t rows) const {
        for (const std::string& line : held_) {
            diagnostic_(line);
        }
        if (failed_ > shown_) {
            const std::size_t more = failed_ - shown_;
            diagnostic_(std::to_string(more) + " more failed " + (more == 1 ? "row" : "rows") +
                        " left out");
        }
        if (failed_ > 0) {
            diagnostic_(std::to_string(failed_) + " of " + std::to_string(rows) + " rows failed");
        }
    }

    bool AnyFailed() const { return failed_ > 0; }

private:
    const DiagnosticFn& diagnostic_;
    std::size_t shown_;
    std::size_t failed_ = 0;
    std::vector<std::string> held_;
};

std::string FieldCountMessage(std::size_t fields, std::size_t header) {
    return std::to_string(fields) + (fields == 1 ? " field" : " fields") +
           " where the header has " + std::to_string(header);
}

// Why a workbook's Date or Uncomputed cell cannot be read as an input: a date
// is no length or load, and a formula never computed has no value yet.
// `column` is 0-based; the cell is named as a spreadsheet shows it ("C7").
std::string UnusableCellMessage(const Cell& cell, std::size_t column, long row) {
    std::string letters;
    // Spreadsheet letters have no zero digit, so one is subtracted before each division. Column 27
    // starts with n = 28: 27 % 26 = 1 gives 'B', 27 / 26 = 1 remains and gives 'A' in front, hence
    // "AB". Column 25 gives 'Z' and stops.
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    const std::string name = "cell " + letters + std::to_string(row);
    if (cell.kind == Cell::Kind::Date) {
        return name + " holds a date (" + std::string(cell.text) + "), not a number";
    }
    return name + " holds a formula without a computed value; opening the workbook in a "
                  "spreadsheet program and saving it there computes it";
}

// Runs the rows after the header through the calculation.
class RowRunner {
public:
    // The match must be complete, because Run and its helpers dereference at_ for the inputs
    // without a test. The sink, the options and the report are held by reference and must outlive
    // the runner.
    RowRunner(RowSink& sink, const BatchOptions& options, const HeaderMatch& match,
              std::vector<std::string> headerNames, FailureReport& report)
        : sink_(sink), options_(options), at_(match.at), names_(std::move(headerNames)),
          report_(report) {
        layout_.numbers = options.numbers;
        // A class column in the header takes precedence over onlyClass, which then serves Run as
        // the class of rows whose class cell is blank.
        if (at_[kClassColumnIndex]) {
            layout_.classes = OutputLayout::Classes::PerRow;
        } else if (options.onlyClass) {
            layout_.classes = OutputLayout::Classes::One;
            layout_.only = *options.onlyClass;
        }
        // One bit per class: a single class with index 2 gives 1 << 2 = 4. With a class column the
        // set is empty here, since Run works out each row's own.
        wantedByLayout_ =
            layout_.classes == OutputLayout::Classes::All
                ? kAllClasses
                : (layout_.classes == OutputLayout::Classes::One ? 1U << layout_.only : 0U);
    }

    const OutputLayout& Layout() const { return layout_; }
    std::size_t Rows() const { return rows_; }

    void Run(const std::vector<Cell>& cells, long number,
             const std::optional<RowSource::Fault>& fault) {
        // A blank row is passed on without result cells and is not counted, so the total in the
        // final message covers rows with contents only.
        if (IsBlankRow(cells)) {
            for (const Cell& cell : cells) {
                AddEchoCell(sink_, cell);
            }
            sink_.EndRow();
            return;
        }
        ++rows_;
        const std::size_t width = names_.size();
        std::array<std::string_view, kReadColumns> texts{};
        std::optional<std::size_t> missing; // a needed column the row stops before
        // A row may be shorter than the header. Only an input beyond its end counts as missing,
        // and the first one is remembered; a class cell beyond the end just leaves the class text
        // empty.
        for (std::size_t c = 0; c < kReadColumns; ++c) {
            if (!at_[c]) {
                continue;
            }
            if (*at_[c] < cells.size()) {
                texts[c] = cells[*at_[c]].text;
            } else if (c < kInputNames.size() && !missing) {
                missing = c;
            }
        }
        // The inputs as the file has them, for the messages that quote them.
        const std::array<std::string_view, kInputCount> shown = {texts[0], texts[1], texts[2],
                                                                 texts[3], texts[4]};
        std::optional<std::size_t> ambiguous; // an input that reads as two numbers
        unsigned rewritten = 0;
        // A member, not a local, because ComputesWhenRead needs to know which inputs came from
        // text cells. It has to be reset here or bits of the previous row would stay set.
        textInputs_ = 0;
        // `missing` is tested before the cell is looked at: with an input missing, its position
        // lies past the end of the row. Such a row fails further down in any case.
        for (std::size_t c = 0; c < kInputNames.size(); ++c) {
            // A workbook's number cell holds its digits in C notation already.
            if (missing || cells[*at_[c]].kind != Cell::Kind::Text) {
                continue;
            }
            textInputs_ |= 1U << c;
            switch (ReadGroupedNumber(texts[c], options_.decimalComma, rewritten_[c])) {
            case GroupedReading::AsItIs:
                break;
            case GroupedReading::Rewritten:
                // texts[c] is a view, so the rewritten number must live in a member with one slot
                // per input; a local string would be gone before EvaluateRow reads it.
                texts[c] = rewritten_[c];
                rewritten |= 1U << c;
                break;
            case GroupedReading::Ambiguous:
                // For this outcome ReadGroupedNumber has left a message in rewritten_[c], not a
                // number; it becomes the row's error below. The first ambiguous input is the one
                // reported.
                ambiguous = ambiguous.value_or(c);
                break;
            }
        }
        // Built after the loop above so that it takes up the rewritten texts; `shown` keeps those
        // of the file.
        const ScrewTexts screw{texts[0], texts[1], texts[2], texts[3], texts[4]};
        const std::string_view classText = texts[kClassColumnIndex];
        std::optional<std::size_t> rowClass;
        std::string faultColumns;

        // The first read cell that cannot be an input at all (a class is
        // text, so a date there is a class it does not name).
        std::optional<std::size_t> unusable;
        // Unlike `missing` and `ambiguous`, which are read column numbers and go through at_,
        // `unusable` is the position of the cell in the row and indexes cells and names_ directly.
        for (std::size_t c = 0; c < kReadColumns && !unusable; ++c) {
            const Cell::Kind kind =
                at_[c] && *at_[c] < cells.size() ? cells[*at_[c]].kind : Cell::Kind::Empty;
            if (kind == Cell::Kind::Uncomputed ||
                (kind == Cell::Kind::Date && c < kInputNames.size())) {
                unusable = *at_[c];
            }
        }
        // Cells beyond the header are tolerated as long as they are blank: with 7 header cells, a
        // row of 9 whose last two are empty is still calculated.
        const bool extraCells =
            cells.size() > width &&
            !IsBlankRow(
                std::vector<Cell>(cells.begin() + static_cast<std::ptrdiff_t>(width), cells.end()));
        // The order decides which cause is reported when a row has several: the source's own
        // fault, then an unusable cell, the field count, an ambiguous number, and last the
        // calculation. row_ is reused from row to row, so the branches that skip the calculation
        // clear it first; otherwise the previous row's results would be written beside the error.
        if (fault) {
            row_.Clear();
            row_.error = fault->reason;
            // The fault may lie in a cell beyond the header, which has no name to quote; the
            // message then gives the row alone.
            if (fault->cell < width) {
                faultColumns = "column " + names_[fault->cell];
            }
        } else if (unusable) {
            row_.Clear();
            row_.error = UnusableCellMessage(cells[*unusable], *unusable, number);
            faultColumns = "column " + names_[*unusable];
        } else if (extraCells || missing) {
            row_.Clear();
            row_.error = FieldCountMessage(cells.size(), width);
            if (missing) {
                row_.error = "the row ends before this column (" + row_.error + ")";
                faultColumns = "column " + names_[*at_[*missing]];
            }
        } else if (ambiguous) {
            row_.Clear();
            row_.error = rewritten_[*ambiguous];
            faultColumns = "column " + names_[*at_[*ambiguous]];
        } else {
            ClassSet wanted = wantedByLayout_;
            bool classNamed = true; // a class was asked for and named
            // The row's own class decides what is calculated: index 3 asks for the set 1 << 3 = 8.
            // A blank class cell falls back on onlyClass, if given. An unknown class leaves the
            // set empty, but the inputs are still evaluated, so that an error in them is reported
            // before the unknown class.
            if (at_[kClassColumnIndex]) {
                if (IsBlankClass(classText)) {
                    rowClass = options_.onlyClass;
                } else {
                    rowClass = FindClass(classText);
                    classNamed = rowClass.has_value();
                }
                wanted = rowClass ? 1U << *rowClass : 0U;
            } else if (options_.onlyClass) {
                rowClass = options_.onlyClass;
            }
            EvaluateRow(screw, row_, wanted,
                        layout_.numbers ? ClassResults::Values : ClassResults::ValuesAndTexts);
            // errorInput can be negative, so it is tested before it serves as a shift count and as
            // an index.
            if (row_.failed() && row_.errorInput >= 0 &&
                (rewritten & (1U << static_cast<unsigned>(row_.errorInput))) != 0) {
                // The core quotes the text it was given; the file holds another.
                row_.error = ErrorBoxText(
                    ConversionError(shown[static_cast<std::size_t>(row_.errorInput)]).message());
            }
            std::array<std::string_view, kInputCount> inputNames;
            for (std::size_t c = 0; c < kInputCount; ++c) {
                inputNames[c] = names_[*at_[c]];
            }
            ExplainUnusableGroups(screw, shown, inputNames, row_);
            if (row_.failed()) {
                faultColumns = InputColumns(row_.errorInputs);
                // A text the other reading takes: the option is missing, or
                // given for a file that has none of its commas.
                if (row_.errorInput >= 0 &&
                    ComputesWhenRead(!options_.decimalComma, shown, wanted)) {
                    row_.error += options_.decimalComma
                                      ? " Numbers with a decimal point are read without "
                                        "--decimal-comma."
                                      : " Numbers with a decimal comma need --decimal-comma.";
                }
            } else if (!classNamed) {
                row_.error = NotAClassMessage(classText);
                faultColumns = "column " + names_[*at_[kClassColumnIndex]];
            } else if (rowClass) {
                RequireClass(row_, *rowClass);
                // RequireClass can fail a row whose inputs were fine. The class column is named
                // only when the class came from its cell; a class taken from onlyClass is not the
                // fault of any column.
                if (row_.failed() && at_[kClassColumnIndex] && !IsBlankClass(classText)) {
                    faultColumns = "column " + names_[*at_[kClassColumnIndex]];
                }
            }
        }
        // Exactly as many cells as the header has are echoed, with short rows filled up and
        // surplus cells dropped, so that the result cells stand under their names. A failed row
        // gets its result cells as well.
        for (std::size_t i = 0; i < width; ++i) {
            AddEchoCell(sink_, i < cells.size() ? cells[i] : Cell{Cell::Kind::Empty, {}});
        }
        AddResultCells(sink_, layout_, rowClass, row_);
        sink_.EndRow();
        if (row_.failed()) {
            report_.RowFailed(number, faultColumns, row_.error);
        }
    }

private:
    // "column Ph" or "columns dp, Ph, Fa0": the header's names of the inputs.
    std::string InputColumns(unsigned inputs) const {
        // Bit c of `inputs` stands for input c: 28 has bits 2, 3 and 4 set and lists the header's
        // names of those three after "columns ". Without any bit the result is empty, and
        // RowFailed then names no column.
        std::string list;
        int count = 0;
        for (std::size_t c = 0; c < kInputNames.size(); ++c) {
            if ((inputs & (1U << c)) != 0) {
                list += count++ == 0 ? "" : ", ";
                list += names_[*at_[c]];
            }
        }
        return count == 0 ? list : (count == 1 ? "column " : "columns ") + list;
    }

    // Whether the row computes when read with (or without) --decimal-comma,
    // its texts rewritten for that reading.
    bool ComputesWhenRead(bool decimalComma, const std::array<std::string_view, kInputCount>& shown,
                          ClassSet wanted) {
        // Starts from the texts of the file, since those already rewritten follow the reading that
        // failed. The retry has its own buffers, commaFree_ and retry_, so that row_ with the
        // error to be reported stays untouched.
        std::array<std::string_view, kInputCount> texts = shown;
        bool anyRewritten = false;
        for (std::size_t c = 0; c < kInputNames.size(); ++c) {
            // A number cell of a workbook reads the same with either option, so only inputs from
            // text cells are tried again.
            if ((textInputs_ & (1U << c)) == 0) {
                continue;
            }
            switch (ReadGroupedNumber(shown[c], decimalComma, commaFree_[c])) {
            case GroupedReading::AsItIs:
                break;
            case GroupedReading::Rewritten:
                texts[c] = commaFree_[c];
                anyRewritten = true;
                break;
            case GroupedReading::Ambiguous:
                // An input that is ambiguous in the other reading too would not be helped by the
                // option, so the row gets no hint.
                return false;
            }
        }
        if (!anyRewritten) {
            return false;
        }
        EvaluateRow(ScrewTexts{texts[0], texts[1], texts[2], texts[3], texts[4]}, retry_, wanted);
        return !retry_.failed();
    }

    RowSink& sink_;
    const BatchOptions& options_;
    std::array<std::optional<std::size_t>, kReadColumns> at_;
    std::vector<std::string> names_; // the header's cells, trimmed
    FailureReport& report_;
    OutputLayout layout_;
    ClassSet wantedByLayout_ = kAllClasses;
    std::size_t rows_ = 0;
    RowResult row_;
    RowResult retry_;
    std::array<std::string, kInputNames.size()> commaFree_;
    unsigned textInputs_ = 0; // the row's inputs in text cells, one bit each
    std::array<std::string, kInputNames.size()> rewritten_;
};

// " and " before the last of `items`, ", " between the others.
std::string JoinedList(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item is tested first, so a single one stands alone: {a} gives "a", {a, b} "a
        // and b", {a, b, c} "a, b and c".
        list += i == 0 ? "" : (i + 1 == items.size() ? " and " : ", ");
        list += items[i];
    }
    return list;
}

// A CSV header read with the wrong separator, all in one cell: the row that
// is a header when its cells are split at another separator, and that one.
std::optional<std::pair<long, char>> HeaderWithOtherDelimiter(const std::vector<HeldRow>& held,
                                                              const BatchOptions& options) {
    // Only an input that can describe its separation is split again; RunCsvBatch sees to it that
    // CSV input has one.
    if (!options.separation) {
        return std::nullopt;
    }
    const auto keys = ColumnKeys(options);
    for (const HeldRow& row : held) {
        for (const char delimiter : kDelimiters) {
            std::vector<std::string> fields;
            for (const std::string& text : row.texts) {
                for (std::size_t at = 0;;) {
                    const std::size_t next = text.find(delimiter, at);
                    // At the last field `next` is npos; the length is then larger than what is
                    // left, and substr cuts it to the rest of the text.
                    fields.push_back(text.substr(at, next - at));
                    if (next == std::string::npos) {
                        break;
                    }
                    at = next + 1;
                }
            }
            // Each separator found adds one field, so equal counts mean that splitting changed
            // nothing.
            if (fields.size() == row.texts.size()) {
                continue; // the separator is not in the row
            }
            std::vector<Cell> cells;
            cells.reserve(fields.size());
            for (const std::string& field : fields) {
                cells.push_back(Cell{Cell::Kind::Text, field});
            }
            if (MatchHeader(cells, keys).Complete()) {
                return std::pair{row.number, delimiter};
            }
        }
    }
    return std::nullopt;
}

// The lines saying that no row could be the header: which row came closest
// and what it lacks, and what to do.
void ReportNoHeader(const std::vector<HeldRow>& held, const HeldRow& row, const HeaderMatch& match,
                    const BatchOptions& options, const DiagnosticFn& diagnostic) {
    std::vector<std::string> inputs(kInputNames.begin(), kInputNames.end());
    // RunBatch holds at most kHeaderRows rows, so a smaller number means that the input ended
    // before the search did, and the message gives the real count.
    const std::string rows =
        held.size() == 1 ? std::string("the one row does not name")
        : static_cast<long>(held.size()) < kHeaderRows
            ? "none of the " + std::to_string(held.size()) + " rows names"
            : "none of the first " + std::to_string(kHeaderRows) + " rows names";
    diagnostic("no header: " + rows + " all five columns " + JoinedList(inputs));

    // The row's cells, without the empty ones a spreadsheet leaves at its end.
    std::size_t shownCells = row.texts.size();
    // At least one cell is kept, so the list in the message is never empty.
    while (shownCells > 1 && TrimBlanks(row.texts[shownCells - 1]).empty()) {
        --shownCells;
    }
    std::string cellList;
    for (std::size_t i = 0; i < shownCells; ++i) {
        cellList += cellList.empty() ? "'" : ", '";
        AppendPrintable(cellList, TrimBlanks(row.texts[i]));
        cellList += "'";
    }
    const std::string separation = options.separation ? options.separation() : std::string();
    const std::string separated = separation.empty() ? "" : ", " + separation + ",";
    std::vector<std::string> missing;
    std::string mapping;
    for (std::size_t c = 0; c < kInputNames.size(); ++c) {
        if (!match.at[c]) {
            // The message quotes the name that was looked for, but the suggested option needs the
            // built-in one on its left: with --column Ph=Lead given and not found, it says 'Lead'
            // is absent and proposes --column Ph=<name>.
            missing.push_back("'" +
                              (options.columnNames[c].empty() ? std::string(kInputNames[c])
                                                              : options.columnNames[c]) +
                              "'");
            mapping += " --column " + std::string(kInputNames[c]) + "=<name>";
        }
    }
    // Tried before the other advice and over all held rows, not just the closest: when another
    // separator yields a complete header, that explains the failure, and hints about column names
    // would mislead.
    if (const auto other = HeaderWithOtherDelimiter(held, options)) {
        const auto [number, delimiter] = *other;
        const char* word = delimiter == ';' ? "semicolon" : (delimiter == '\t' ? "tab" : "comma");
        diagnostic("row " + std::to_string(number) + " is the header when its fields are " +
                   CsvSeparation(delimiter) + ": read it with --delimiter " + word);
        return;
    }
    const NoHeaderAdvice advice =
        options.noHeaderAdvice ? options.noHeaderAdvice() : NoHeaderAdvice{};
    if (match.found == 0) {
        diagnostic("no row names any of them; row " + std::to_string(row.number) + "'s columns" +
                   separated + " are " + cellList);
        // Advice marked decisive takes the place of the general hint; its lines are printed below
        // in either case.
        if (!advice.decisive) {
            diagnostic("put the header within the first " + std::to_string(kHeaderRows) +
                       " rows; if it names the columns otherwise, give their names with --column "
                       "L=<name>, --column D=<name> and so on");
        }
    } else {
        std::vector<std::string> bare;
        for (std::size_t c = 0; c < kInputNames.size(); ++c) {
            if (!match.at[c]) {
                bare.emplace_back(kInputNames[c]);
            }
        }
        diagnostic("row " + std::to_string(row.number) + " comes closest; it has no " +
                   (missing.size() == 1 ? "column " : "columns ") + JoinedList(missing) +
                   " (its columns" + separated + " are " + cellList + ")");
        if (!advice.decisive) {
            diagnostic("if the header has " + JoinedList(bare) + " under " +
                       (bare.size() == 1 ? "another name, give it" : "other names, give them") +
                       " with" + mapping);
        }
    }
    for (const std::string& line : advice.lines) {
        diagnostic(line);
    }
}

} // namespace

// Works in two stages: it holds rows until one names all five inputs, then writes the held rows
// and passes the rest through a RowRunner one by one. Until the header is accepted the sink is not
// touched, so a usage error found by then leaves no output. Only CsvSyntaxError is caught here;
// other exceptions reach the caller.
int RunBatch(RowSource& source, RowSink& sink, const BatchOptions& options,
             const DiagnosticFn& diagnostic) {
    std::vector<Cell> cells;
    FailureReport report(diagnostic, options.shownRowFailures);
    std::optional<RowRunner> runner;
    std::string fatal;
    try {
        const auto keys = ColumnKeys(options);
        // The rows up to the header are kept, so that nothing is written
        // before the header is known.
        std::vector<HeldRow> held;
        std::optional<HeaderMatch> header;
        std::optional<std::size_t> closest;
        HeaderMatch closestMatch;
        // Next stands last in the condition, so no row is taken from the source once the header is
        // found or the limit is reached; such a row would be lost.
        while (!header && static_cast<long>(held.size()) < kHeaderRows && source.Next(cells)) {
            held.emplace_back().Take(cells, source.RowNumber(), source.RowFault());
            const HeaderMatch match = MatchHeader(cells, keys);
            if (match.Complete()) {
                // Which of two cells of the same name is meant cannot be told, so the run ends
                // here instead of taking the first.
                if (match.repeated) {
                    diagnostic(RowPrefix(source.RowNumber()) + "column '" +
                               std::string(ReadColumnName(*match.repeated)) +
                               "' appears more than once in the header");
                    return kExitUsage;
                }
                // A blank row is never the closest. The first other row is taken even if it names
                // nothing, and a later one replaces it only with more names, so the earlier row
                // wins a tie. An index is kept because a pointer into `held` would dangle when the
                // vector grows.
                header = match;
            } else if (!IsBlankRow(cells) && (!closest || match.found > closestMatch.found)) {
                closest = held.size() - 1;
                closestMatch = match;
            }
        }
        if (!header) {
            if (closest) {
                ReportNoHeader(held, held[*closest], closestMatch, options, diagnostic);
            } else {
                diagnostic("the input has no header row");
            }
            return kExitUsage;
        }

        // The rows above the header pass through without result cells. The last held row is the
        // header itself and is left out here, as it is written below with the result names.
        for (std::size_t r = 0; r + 1 < held.size(); ++r) {
            for (const Cell& cell : held[r].Cells()) {
                AddEchoCell(sink, cell);
            }
            sink.EndRow();
        }
        const std::vector<Cell> headerCells = held.back().Cells();
        std::vector<std::string> names;
        names.reserve(headerCells.size());
        for (const Cell& cell : headerCells) {
            names.emplace_back(TrimBlanks(cell.text));
        }
        // The runner has to exist before the header is written, because its layout decides which
        // result columns are named there.
        runner.emplace(sink, options, *header, names, report);
        for (const Cell& cell : headerCells) {
            AddEchoCell(sink, cell);
        }
        for (const std::string& name : ResultNames(runner->Layout(), headerCells)) {
            sink.Add(Cell{Cell::Kind::Text, name});
        }
        sink.EndRow(RowStyle::Header);

        while (source.Next(cells)) {
            runner->Run(cells, source.RowNumber(), source.RowFault());
        }
    } catch (const CsvSyntaxError& e) {
        // The error concerns the row being read, one after the last row delivered: after row 12
        // the message says "row 13: ". If no row was delivered yet, the line kept in the error is
        // used.
        fatal = RowPrefix(runner || source.RowNumber() > 0 ? source.RowNumber() + 1 : e.line()) +
                e.what();
    }
    // The other ways to end without a header have returned already, so a missing runner means that
    // a syntax error stopped the search, and `fatal` holds its message.
    if (!runner) {
        diagnostic(fatal);
        return kExitUsage;
    }
    // Also called after a syntax error further down, so that the rows written up to it are closed
    // off properly. In that case the held row failures are not printed, and the usage code
    // outranks the one for failed rows.
    sink.Finish();
    if (!fatal.empty()) {
        diagnostic(fatal);
        return kExitUsage;
    }
    report.Finish(runner->Rows());
    return report.AnyFailed() ? kExitRowFailed : kExitOk;
}

// Returns the message for the first pair of read columns that share a header key, or an empty
// string. As keys are compared, --column Ph=D clashes with the built-in name of D, and "Fa0 (N)"
// with "fa0".
std::string ColumnNameClash(const BatchOptions& options) {
    const auto keys = ColumnKeys(options);
    for (std::size_t a = 0; a < kReadColumns; ++a) {
        for (std::size_t b = a + 1; b < kReadColumns; ++b) {
            const bool shared = std::any_of(keys[a].begin(), keys[a].end(), [&](const auto& key) {
                return std::find(keys[b].begin(), keys[b].end(), key) != keys[b].end();
            });
            if (!shared) {
                continue;
            }
            const auto spelled = [&](std::size_t c) {
                return std::string(ReadColumnName(c)) + "=" + options.columnNames[c];
            };
            if (!options.columnNames[a].empty() && !options.columnNames[b].empty()) {
                return "--column: " + spelled(a) + " and " + spelled(b) +
                       " name the same header column";
            }
            // At most one of the two has a name from the user here; that one is quoted as the
            // cause, and the message asks for a name for the other.
            const std::size_t mapped = options.columnNames[a].empty() ? b : a;
            const std::size_t other = mapped == a ? b : a;
            const std::string_view otherName = ReadColumnName(other);
            std::string message = "--column: " + spelled(mapped) + " names the header column ";
            message += otherName;
            message += " is read from; name ";
            message += otherName;
            message += "'s column too (--column ";
            message += otherName;
            message += "=<name>)";
            return message;
        }
    }
    return {};
}

// Uses up the rows it reads, so the same source cannot be handed to RunBatch afterwards without
// losing them. A repeated column is not looked at here; RunBatch reports it.
std::optional<long> FindHeader(RowSource& source, const BatchOptions& options) {
    const auto keys = ColumnKeys(options);
    std::vector<Cell> cells;
    for (long rows = 0; rows < kHeaderRows && source.Next(cells); ++rows) {
        if (MatchHeader(cells, keys).Complete()) {
            return source.RowNumber();
        }
    }
    return std::nullopt;
}

int RunCsvBatch(CsvReader& reader, CsvWriter& writer, const BatchOptions& options,
                const DiagnosticFn& diagnostic) {
    CsvRowSource source(reader);
    CsvRowSink sink(writer);
    BatchOptions csvOptions = options;
    if (!csvOptions.separation) {
        // The reader is asked when the text is needed, not now, so the message describes the
        // separator in force at that moment. The lambda refers to the reader, which lives through
        // the call below.
        csvOptions.separation = [&reader] { return CsvSeparation(reader.Delimiter()); };
    }
    // Has to come before RunBatch, which starts writing rows as soon as it has the header.
    sink.FollowDelimiterOf(reader);
    return RunBatch(source, sink, csvOptions, diagnostic);
}

} // namespace skarvel::cli
