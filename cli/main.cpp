// SPDX-License-Identifier: MIT
// skarvel-calc: the command-line companion of the Skarvel window. It takes the
// texts a user would type and prints exactly the texts the window would show,
// for one screw as a readable report or for many screws as CSV.

#include "cli/batch.h"
#include "cli/csv.h"
#include "cli/platform.h"
#include "cli/row.h"
#include "cli/table.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifndef SKARVEL_VERSION
#error "SKARVEL_VERSION must be defined by the build"
#endif

namespace {

using namespace skarvel::cli;

constexpr const char* kProgram = "skarvel-calc";

// How much of the input is read at once.
constexpr std::size_t kReadChunk = 1 << 16;

void PrintDiagnostic(const std::string& message) {
    WriteText(stderr, std::string(kProgram) + ": " + message + "\n");
}

void FlushStandardOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        throw IoError(std::string("cannot write standard output: ") + std::strerror(error));
    }
}

// Windows opens the standard streams in text mode, which would write CRLF
// line ends and stop reading at a Ctrl+Z byte; the batch mode reads and writes
// CSV bytes as they are.
void UseBinaryStandardStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// The batch settings taken from the command line.
struct BatchRequest {
    std::string file;
    std::optional<char> delimiter;
    BatchOptions options;
};

int RunBatch(const BatchRequest& request) {
    UseBinaryStandardStreams();
    const std::string& file = request.file;
    const bool useStdin = file.empty() || file == "-";
    std::FILE* input = useStdin ? stdin : OpenFile(file, "rb");
    if (input == nullptr) {
        const int error = errno;
        PrintDiagnostic("cannot open '" + file + "': " + std::strerror(error));
        return kExitUsage;
    }
    // The stream is closed on every path, also when reading throws.
    struct Closer {
        std::FILE* stream;
        bool owned;
        ~Closer() {
            if (owned) {
                std::fclose(stream);
            }
        }
    } closer{input, !useStdin};

    CsvReader reader(ReadFromStream(input, useStdin ? "standard input" : "'" + file + "'"),
                     kReadChunk, request.delimiter);
    CsvWriter writer([](std::string_view block) { WriteText(stdout, block); });
    const int status = RunCsvBatch(reader, writer, request.options, PrintDiagnostic);
    FlushStandardOutput();
    return status;
}

// The field separator named on the command line.
std::optional<char> ParseDelimiter(const std::string& text) {
    if (text == "," || text == "comma") {
        return ',';
    }
    if (text == ";" || text == "semicolon") {
        return ';';
    }
    if (text == "\t" || text == "\\t" || text == "tab") {
        return '\t';
    }
    return std::nullopt;
}

// CLI11 takes an argument such as "-.5" for the unknown short option "-.",
// while "-5" passes as a value because no option is named by a digit. None of
// our options starts with "-.", so such arguments are handed to the parser as
// stand-ins that cannot look like options, and restored afterwards.
class NumberArguments {
public:
    // Returns the arguments after the program name in the reversed order
    // CLI::App::parse expects.
    std::vector<std::string> Prepare(const std::vector<std::string>& argv) {
        std::vector<std::string> args;
        bool optionsEnded = false;
        for (std::size_t i = 1; i < argv.size(); ++i) {
            std::string arg = argv[i];
            if (arg == "--") {
                optionsEnded = true;
            } else if (!optionsEnded && arg.size() >= 2 && arg[0] == '-' && arg[1] == '.') {
                std::string standIn = "\x01" + std::to_string(originals_.size());
                originals_.push_back(std::move(arg));
                arg = std::move(standIn);
            }
            args.push_back(std::move(arg));
        }
        return {args.rbegin(), args.rend()};
    }

    // Puts the original arguments back into a message that quotes them.
    void RestoreIn(std::string& message) const {
        for (std::size_t i = originals_.size(); i-- > 0;) {
            const std::string standIn = "\x01" + std::to_string(i);
            for (std::size_t at = message.find(standIn); at != std::string::npos;
                 at = message.find(standIn, at + originals_[i].size())) {
                message.replace(at, standIn.size(), originals_[i]);
            }
        }
    }

    void Restore(std::string& value) const {
        if (value.size() < 2 || value[0] != '\x01') {
            return;
        }
        for (std::size_t i = 0; i < originals_.size(); ++i) {
            if (value == "\x01" + std::to_string(i)) {
                value = originals_[i];
                return;
            }
        }
    }

private:
    std::vector<std::string> originals_;
};

int RunOne(const std::vector<std::string>& values, std::optional<std::size_t> onlyClass) {
    const ScrewTexts screw{values[0], values[1], values[2], values[3], values[4]};
    RowResult row;
    EvaluateRow(screw, row, onlyClass ? 1U << *onlyClass : kAllClasses);
    if (onlyClass) {
        RequireClass(row, *onlyClass);
    }
    const std::string table = FormatScrewTable(row, onlyClass);
    WriteText(stdout, table);
    FlushStandardOutput();
    if (row.failed()) {
        PrintDiagnostic(row.error);
        return kExitRowFailed;
    }
    return kExitOk;
}

// A usage error, with the way to the usage.
int UsageError(const std::string& message) {
    PrintDiagnostic(message);
    PrintDiagnostic(std::string("run '") + kProgram + " --help' for the usage");
    return kExitUsage;
}

int Run(const std::vector<std::string>& argv) {
    CLI::App app{"Standard torque and torque-variation bands of preloaded ball screws, computed "
                 "from the texts as they would be typed into the Skarvel window.",
                 kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " + SKARVEL_VERSION,
                         "Print the version and exit");

    std::vector<std::string> values;
    std::string csvFile;
    std::string delimiter;
    std::string className;
    bool numbers = false;
    CLI::Option* csv =
        app.add_option("--csv", csvFile,
                       "Batch mode: read screws from the CSV file FILE (standard input when FILE "
                       "is absent or \"-\") and write one CSV result row per record to standard "
                       "output. The header names the columns L, D, dp, Ph and Fa0 (any order and "
                       "letter case, blanks around ignored) and may name a column \"class\"; "
                       "fields are separated by commas, semicolons or tabs, whichever the header "
                       "shows, and the output uses the same. Input is UTF-8, or UTF-16 with a "
                       "byte order mark; output is UTF-8. A bad row gets its error in the "
                       "\"error\" column and on standard error, and the batch goes on")
            ->expected(0, 1)
            ->type_name("[FILE]");
    CLI::Option* delimiterOption =
        app.add_option("--delimiter", delimiter,
                       "Batch mode: read fields separated by D (\",\", \";\" or \"tab\") instead "
                       "of the one the header shows")
            ->type_name("D")
            ->needs(csv);
    app.add_option("--class", className,
                   "Only the rate and torque bands of precision class C (C0, C1, C3, C5 or C7); "
                   "a row or screw for which C is not offered gets an error. In batch mode a "
                   "\"class\" column names the class row by row instead, and C then stands in "
                   "for its empty cells")
        ->type_name("C");
    app.add_flag("--numbers", numbers,
                 "Batch mode: write the standard torque, the rates and the torque bands as plain "
                 "numbers for spreadsheets: the displayed digits without units, each band split "
                 "into _low and _high columns (C3_nm_low, C3_nm_high, C3_kgfcm_low, "
                 "C3_kgfcm_high)")
        ->needs(csv);
    app.add_option("values", values,
                   "L D dp Ph Fa0: thread length (mm), shaft diameter (mm), ball centre diameter "
                   "(mm), lead (mm) and preload (N); put \"--\" first if a value starts with "
                   "\"-\" and a letter")
        ->type_name("TEXT");
    app.footer(
        "Exit status: 0 when everything was computed, 1 when a computation failed (in batch mode: "
        "some row carries an error), 2 for a usage error or input that is unusable as a whole (no "
        "header, a missing column, an unterminated quoted field at the end, undecodable text, a "
        "read or write error).\n"
        "\n"
        "Numbers are always read with a decimal point: \"41,75\" is an error for its row.\n"
        "\n"
        "Example: a semicolon file, one class\n"
        "  $ cat screws.csv\n"
        "  Pos;L;D;dp;Ph;Fa0\n"
        "  1;1300;40;41.75;10;3000\n"
        "  2;3000;60;41.75;10;3000\n"
        "  3;1300;40;41,75;10;3000\n"
        "  $ skarvel-calc --csv screws.csv --class C3 > results.csv\n"
        "  skarvel-calc: line 4, column dp: '41,75' is not a valid floating point value.\n"
        "  skarvel-calc: 1 of 3 rows failed\n"
        "  $ cat results.csv\n"
        "  L;D;dp;Ph;Fa0;ld_ratio;standard_torque;classes;C3_rate;C3_nm;C3_kgfcm;error\n"
        "  1300;40;41.75;10;3000;32.5;865 N.mm;C0 C1 C3 C5 C7;\u00B130%;0.61~1.12 N.m;"
        "6.17~11.46 Kgf.cm;\n"
        "  3000;60;41.75;10;3000;50;865 N.mm;C0 C1 C3 C5 C7;\u00B135%;0.56~1.17 N.m;"
        "5.73~11.9 Kgf.cm;\n"
        "  1300;40;41,75;10;3000;32.5;;;;;;'41,75' is not a valid floating point value.\n"
        "\n"
        "Example: plain numbers for a spreadsheet\n"
        "  $ cat bom.csv\n"
        "  L,D,dp,Ph,Fa0\n"
        "  1300,40,41.75,10,3000\n"
        "  5000,50,41.75,10,17372.4\n"
        "  $ skarvel-calc --csv bom.csv --numbers --class C3\n"
        "  L,D,dp,Ph,Fa0,ld_ratio,standard_torque,classes,C3_rate,C3_nm_low,C3_nm_high,"
        "C3_kgfcm_low,C3_kgfcm_high,error\n"
        "  1300,40,41.75,10,3000,32.5,865,C0 C1 C3 C5 C7,30,0.61,1.12,6.17,11.46,\n"
        "  5000,50,41.75,10,17372.4,100,5007,C3 C5 C7,30,3.5,6.51,35.74,66.37,");

    NumberArguments numberArguments;
    std::vector<std::string> args = numberArguments.Prepare(argv);
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            // --help and --version print on standard output.
            std::ostringstream out;
            std::ostringstream err;
            const int status = app.exit(e, out, err);
            WriteText(stdout, out.str());
            WriteText(stderr, err.str());
            FlushStandardOutput();
            return status;
        }
        std::string message = e.what();
        numberArguments.RestoreIn(message);
        return UsageError(message);
    }
    numberArguments.Restore(csvFile);
    numberArguments.Restore(delimiter);
    numberArguments.Restore(className);
    for (std::string& value : values) {
        numberArguments.Restore(value);
    }

    std::optional<std::size_t> onlyClass;
    if (!className.empty() || app.count("--class") > 0) {
        onlyClass = FindClass(className);
        if (!onlyClass) {
            return UsageError("--class: " + NotAClassMessage(className));
        }
    }

    if (csv->count() > 0) {
        // "--csv --numbers FILE" leaves FILE to the positional values.
        if (csvFile.empty() && values.size() == 1) {
            csvFile = values.front();
            values.clear();
        }
        if (!values.empty()) {
            return UsageError("--csv takes at most one file and no screw values");
        }
        BatchRequest request;
        request.file = csvFile;
        if (delimiterOption->count() > 0) {
            request.delimiter = ParseDelimiter(delimiter);
            if (!request.delimiter) {
                return UsageError("--delimiter: '" + delimiter +
                                  "' is not a field separator (use \",\", \";\" or \"tab\")");
            }
        }
        request.options.onlyClass = onlyClass;
        request.options.numbers = numbers;
        return RunBatch(request);
    }
    if (values.size() != 5) {
        return UsageError("expected the five values L D dp Ph Fa0 (or --csv), got " +
                          std::to_string(values.size()));
    }
    return RunOne(values, onlyClass);
}

} // namespace

// Windows hands the arguments over as UTF-16 (wmain), so that file names in
// any language arrive whole whatever the system's ANSI code page; they are
// UTF-8 from there on, as everywhere else.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args = Utf8Arguments(argc, argv);
#else
int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
#endif
    // Adopt the user's locale, as the window's toolkit does at start-up, so the
    // tool exercises the core under the same conditions: a locale whose decimal
    // separator is "," must not change a single text.
    std::setlocale(LC_ALL, "");
    try {
        return Run(args);
    } catch (const std::exception& e) {
        PrintDiagnostic(e.what());
        return kExitUsage;
    }
}
