// SPDX-License-Identifier: MIT
#include "cli/batch.h"

#include "cli/row.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace skarvel::cli {

namespace {

// The optional input column naming a row's class.
constexpr std::string_view kClassColumn = "class";

std::string LinePrefix(long line) {
    return "line " + std::to_string(line) + ": ";
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string DelimiterName(char delimiter) {
    switch (delimiter) {
    case ';':
        return "semicolons";
    case '\t':
        return "tabs";
    default:
        return "commas";
    }
}

// Appends `text` with its control characters spelled out ("\\n", "\\x01"), so
// that a message quoting a field stays on one line of standard error.
void AppendPrintable(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kDigits[byte >> 4U];
            out += kDigits[byte & 0xFU];
        } else {
            out += c;
        }
    }
}

// Where the columns the batch reads stand in the header.
struct Columns {
    std::array<std::size_t, 5> input{}; // in the order of kInputNames
    std::optional<std::size_t> cls;
    std::vector<std::string> names; // the header's names, trimmed
};

// Finds the columns in the header; on failure returns nullopt with the reason
// in `diagnostic`.
std::optional<Columns> LocateColumns(const std::vector<std::string_view>& header, long line,
                                     char delimiter, std::string& diagnostic) {
    Columns columns;
    for (const std::string_view name : header) {
        columns.names.emplace_back(Trimmed(name));
    }
    if (std::any_of(header.begin(), header.end(),
                    [](std::string_view name) { return name.find('\0') != name.npos; })) {
        diagnostic = LinePrefix(line) +
                     "the header holds NUL bytes, as UTF-16 text without a byte order mark "
                     "does; save the file as UTF-8, or as UTF-16 with a byte order mark";
        return std::nullopt;
    }
    const auto find = [&](std::string_view wanted, bool required) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < columns.names.size(); ++i) {
            if (!SameName(columns.names[i], wanted)) {
                continue;
            }
            if (found) {
                diagnostic = LinePrefix(line) + "column '" + std::string(wanted) +
                             "' appears more than once in the header";
                return std::nullopt;
            }
            found = i;
        }
        if (!found && required) {
            std::string list;
            for (const std::string& name : columns.names) {
                list += list.empty() ? "'" : ", '";
                AppendPrintable(list, name);
                list += "'";
            }
            diagnostic = LinePrefix(line) + "the header has no column '" + std::string(wanted) +
                         "' (its columns, separated by " + DelimiterName(delimiter) + ", are " +
                         list + ")";
        }
        return found;
    };
    for (std::size_t c = 0; c < kInputNames.size(); ++c) {
        const std::optional<std::size_t> found = find(kInputNames[c], true);
        if (!found) {
            return std::nullopt;
        }
        columns.input[c] = *found;
    }
    columns.cls = find(kClassColumn, false);
    if (!diagnostic.empty()) {
        return std::nullopt;
    }
    return columns;
}

// Reports failed rows: the first ones in full, then only their number.
class FailureReport {
public:
    FailureReport(const DiagnosticFn& diagnostic, std::size_t shown)
        : diagnostic_(diagnostic), shown_(shown) {}

    void RowFailed(long line, std::string_view column, const std::string& message) {
        if (++failed_ > shown_) {
            return;
        }
        std::string text = "line " + std::to_string(line);
        if (!column.empty()) {
            text += ", column ";
            AppendPrintable(text, column);
        }
        text += ": ";
        AppendPrintable(text, message);
        diagnostic_(text);
    }

    void Finish(std::size_t rows) const {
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
};

std::string FieldCountMessage(std::size_t fields, std::size_t header) {
    return std::to_string(fields) + (fields == 1 ? " field" : " fields") +
           " where the header has " + std::to_string(header);
}

} // namespace

int RunCsvBatch(CsvReader& reader, CsvWriter& writer, const BatchOptions& options,
                const DiagnosticFn& diagnostic) {
    std::vector<std::string_view> fields;
    FailureReport report(diagnostic, options.shownRowFailures);
    std::size_t rows = 0;
    std::string fatal;
    try {
        if (!reader.Next(fields)) {
            diagnostic("the input has no header line");
            return kExitUsage;
        }
        const std::size_t columnCount = fields.size();
        const auto columns = LocateColumns(fields, reader.RecordLine(), reader.Delimiter(), fatal);
        if (!columns) {
            diagnostic(fatal);
            return kExitUsage;
        }

        OutputLayout layout;
        layout.numbers = options.numbers;
        if (columns->cls) {
            layout.classes = OutputLayout::Classes::PerRow;
        } else if (options.onlyClass) {
            layout.classes = OutputLayout::Classes::One;
            layout.only = *options.onlyClass;
        }
        const ClassSet wantedByLayout =
            layout.classes == OutputLayout::Classes::All
                ? kAllClasses
                : (layout.classes == OutputLayout::Classes::One ? 1U << layout.only : 0U);

        writer.SetDelimiter(reader.Delimiter());
        WriteHeader(writer, layout);
        RowResult row;
        const auto fieldAt = [&fields](std::size_t i) {
            return i < fields.size() ? fields[i] : std::string_view();
        };
        while (reader.Next(fields)) {
            ++rows;
            const auto& at = columns->input;
            RowEcho echo{
                {fieldAt(at[0]), fieldAt(at[1]), fieldAt(at[2]), fieldAt(at[3]), fieldAt(at[4])},
                columns->cls ? fieldAt(*columns->cls) : std::string_view()};
            std::optional<std::size_t> rowClass;
            std::string_view faultColumn;

            if (const auto& fault = reader.Fault()) {
                row.Clear();
                row.error = fault->reason;
                if (fault->field < columns->names.size()) {
                    faultColumn = columns->names[fault->field];
                }
            } else if (fields.size() != columnCount) {
                row.Clear();
                row.error = FieldCountMessage(fields.size(), columnCount);
            } else {
                ClassSet wanted = wantedByLayout;
                bool classNamed = true; // a class was asked for and named
                if (columns->cls) {
                    if (IsBlankClass(echo.classText)) {
                        rowClass = options.onlyClass;
                    } else {
                        rowClass = FindClass(echo.classText);
                        classNamed = rowClass.has_value();
                    }
                    wanted = rowClass ? 1U << *rowClass : 0U;
                } else if (options.onlyClass) {
                    rowClass = options.onlyClass;
                }
                EvaluateRow(echo.screw, row, wanted);
                if (row.failed()) {
                    if (row.errorInput >= 0) {
                        faultColumn = columns->names[at[static_cast<std::size_t>(row.errorInput)]];
                    }
                } else if (!classNamed) {
                    row.error = NotAClassMessage(echo.classText);
                    faultColumn = columns->names[*columns->cls];
                } else if (rowClass) {
                    RequireClass(row, *rowClass);
                    if (row.failed() && columns->cls && !IsBlankClass(echo.classText)) {
                        faultColumn = columns->names[*columns->cls];
                    }
                }
            }
            WriteRow(writer, layout, echo, rowClass, row);
            if (row.failed()) {
                report.RowFailed(reader.RecordLine(), faultColumn, row.error);
            }
        }
    } catch (const CsvSyntaxError& e) {
        fatal = LinePrefix(e.line()) + e.what();
    }
    writer.Flush();
    report.Finish(rows);
    if (!fatal.empty()) {
        diagnostic(fatal);
        return kExitUsage;
    }
    return report.AnyFailed() ? kExitRowFailed : kExitOk;
}

} // namespace skarvel::cli
