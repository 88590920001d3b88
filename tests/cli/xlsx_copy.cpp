// SPDX-License-Identifier: MIT
// Copies the first worksheet of a workbook into a new workbook through
// XlsxSource and XlsxSink, row by row, as the batch mode streams its rows:
//
//   xlsx_copy IN.xlsx OUT.xlsx [HEADER_ROW]
//
// Row HEADER_ROW (1-based) is written as the header; with OUT.xlsx "-" the
// rows are only read. Prints the number of rows copied. The openpyxl check of the written workbook
// and scripts/bench-xlsx.sh run it.
#include "cli/xlsx.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace skarvel::cli;
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: xlsx_copy IN.xlsx OUT.xlsx [HEADER_ROW]\n");
        return 2;
    }
    const long headerRow = argc == 4 ? std::atol(argv[3]) : 0;
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    try {
        XlsxSource source(in, std::string("'") + argv[1] + "'");
        const std::string out = argv[2];
        std::optional<XlsxSink> sink;
        if (out != "-") {
            sink.emplace(out);
        }
        std::vector<Cell> cells;
        long rows = 0;
        while (source.Next(cells)) {
            if (sink) {
                for (const Cell& cell : cells) {
                    sink->Add(cell);
                }
                sink->EndRow(source.RowNumber() == headerRow ? RowStyle::Header : RowStyle::Plain);
            }
            ++rows;
        }
        if (sink) {
            sink->Finish();
        }
        std::printf("%ld rows\n", rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsx_copy: %s\n", e.what());
        std::fclose(in);
        return 1;
    }
    std::fclose(in);
    return 0;
}
