#include "cli/batch.h"

#include "cli/row.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace skarvel::cli {

namespace {

// The input columns, in the order of ScrewTexts.
constexpr std::array<std::string_view, 5> kInputColumns = {"L", "D", "dp", "Ph", "Fa0"};

std::string LinePrefix(long line) {
    return "line " + std::to_string(line) + ": ";
}

// Finds the input columns in the header; on failure returns nullopt with the
// reason in `diagnostic`.
std::optional<std::array<std::size_t, 5>> LocateColumns(const std::vector<std::string_view>& header,
                                                        long line, std::string& diagnostic) {
    std::array<std::size_t, 5> index{};
    for (std::size_t c = 0; c < kInputColumns.size(); ++c) {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] != kInputColumns[c]) {
                continue;
            }
            if (found) {
                diagnostic = LinePrefix(line) + "column '" + std::string(kInputColumns[c]) +
                             "' appears more than once in the header";
                return std::nullopt;
            }
            found = i;
        }
        if (!found) {
            diagnostic = LinePrefix(line) + "the header has no column '" +
                         std::string(kInputColumns[c]) + "'";
            return std::nullopt;
        }
        index[c] = *found;
    }
    return index;
}

} // namespace

int RunCsvBatch(CsvReader& reader, CsvWriter& writer, std::string& diagnostic) {
    std::vector<std::string_view> fields;
    try {
        if (!reader.Next(fields)) {
            diagnostic = "the input has no header line";
            return kExitUsage;
        }
        const std::size_t columnCount = fields.size();
        const auto index = LocateColumns(fields, reader.RecordLine(), diagnostic);
        if (!index) {
            return kExitUsage;
        }

        WriteHeader(writer);
        RowResult row;
        bool anyFailed = false;
        while (reader.Next(fields)) {
            if (fields.size() != columnCount) {
                writer.Flush();
                diagnostic = LinePrefix(reader.RecordLine()) + std::to_string(fields.size()) +
                             (fields.size() == 1 ? " field" : " fields") +
                             " where the header has " + std::to_string(columnCount);
                return kExitUsage;
            }
            const ScrewTexts screw{fields[(*index)[0]], fields[(*index)[1]], fields[(*index)[2]],
                                   fields[(*index)[3]], fields[(*index)[4]]};
            EvaluateRow(screw, row);
            WriteRow(writer, screw, row);
            anyFailed = anyFailed || row.failed();
        }
        writer.Flush();
        return anyFailed ? kExitRowFailed : kExitOk;
    } catch (const CsvSyntaxError& e) {
        writer.Flush();
        diagnostic = LinePrefix(e.line()) + e.what();
        return kExitUsage;
    }
}

} // namespace skarvel::cli
