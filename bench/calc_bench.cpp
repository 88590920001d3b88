// SPDX-License-Identifier: MIT
// Costs of the pieces of one batch-mode row. The target for the whole
// program is 1,000,000 rows in under 3 s on one core, about 3 us a row.

#include "calc/calc.h"
#include "cli/csv.h"
#include "cli/row.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace skarvel;

// Texts as they stand in a typical bill of materials, plus the longest kind
// (a pasted 19-digit value) and an exponent.
const std::vector<std::string> kTexts = {"1300", "41.75", "2081.890762271274702", "1e-4000"};

void BM_ParseNumber(benchmark::State& state) {
    const std::string& text = kTexts[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseNumber(text));
    }
}
BENCHMARK(BM_ParseNumber)->DenseRange(0, static_cast<int>(kTexts.size()) - 1);

// A short result, a full 15-digit one, a band bound and a scientific one.
const std::vector<Extended> kValues = {32.5L, 1000.0L / 3.0L, 0.61L, 2.5e398L};

void BM_FormatNumber(benchmark::State& state) {
    const Extended value = kValues[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(FormatNumber(value));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatNumber(value));
    }
}
BENCHMARK(BM_FormatNumber)->DenseRange(0, static_cast<int>(kValues.size()) - 1);

// The default screw offers all five classes: the most work a row can take.
// Labelled with the extended arithmetic of the build: a build with
// SKARVEL_EXTENDED=software measures the same row on the software type.
void BM_EvaluateRow(benchmark::State& state) {
    state.SetLabel(kExtendedArithmetic);
    cli::RowResult row;
    for (auto _ : state) {
        cli::EvaluateRow(kDefaultScrew, row);
        benchmark::DoNotOptimize(row.byClass[4].kgfcm.data());
    }
}
BENCHMARK(BM_EvaluateRow);

// One whole CSV row: read the record, evaluate it, write the result row.
void BM_CsvRow(benchmark::State& state) {
    const std::string line = "1300,40,41.75,10,3000\n";
    // Serves the same line over and over, as a file of identical rows would.
    std::size_t offset = 0;
    cli::CsvReader reader([&](char* buffer, std::size_t capacity) {
        for (std::size_t i = 0; i < capacity; ++i) {
            buffer[i] = line[offset];
            offset = (offset + 1) % line.size();
        }
        return capacity;
    });
    std::size_t written = 0;
    cli::CsvWriter writer([&](std::string_view block) { written += block.size(); });
    std::vector<std::string_view> fields;
    cli::RowResult row;
    for (auto _ : state) {
        reader.Next(fields);
        const cli::ScrewTexts screw{fields[0], fields[1], fields[2], fields[3], fields[4]};
        cli::EvaluateRow(screw, row);
        cli::WriteRow(writer, screw, row);
    }
    writer.Flush();
    state.SetBytesProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_CsvRow);

} // namespace
