// skarvel-calc: the command-line companion of the Skarvel window. It takes the
// texts a user would type and prints exactly the texts the window would show,
// for one screw as a readable report or for many screws as CSV.

#include "cli/batch.h"
#include "cli/csv.h"
#include "cli/row.h"
#include "cli/table.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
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

void PrintDiagnostic(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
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

int RunBatch(const std::string& file) {
    UseBinaryStandardStreams();
    const bool useStdin = file.empty() || file == "-";
    std::FILE* input = useStdin ? stdin : std::fopen(file.c_str(), "rb");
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

    CsvReader reader(ReadFromStream(input, useStdin ? "standard input" : "'" + file + "'"));
    CsvWriter writer(WriteToStream(stdout, "standard output"));
    std::string diagnostic;
    const int status = RunCsvBatch(reader, writer, diagnostic);
    FlushStandardOutput();
    if (!diagnostic.empty()) {
        PrintDiagnostic(diagnostic);
    }
    return status;
}

// CLI11 takes an argument such as "-.5" for the unknown short option "-.",
// while "-5" passes as a value because no option is named by a digit. None of
// our options starts with "-.", so such arguments are handed to the parser as
// stand-ins that cannot look like options, and restored afterwards.
class NumberArguments {
public:
    // Returns the arguments after the program name in the reversed order
    // CLI::App::parse expects.
    std::vector<std::string> Prepare(int argc, char** argv) {
        std::vector<std::string> args;
        bool optionsEnded = false;
        for (int i = 1; i < argc; ++i) {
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

int RunOne(const std::vector<std::string>& values) {
    const ScrewTexts screw{values[0], values[1], values[2], values[3], values[4]};
    RowResult row;
    EvaluateRow(screw, row);
    const std::string table = FormatScrewTable(row);
    std::fwrite(table.data(), 1, table.size(), stdout);
    FlushStandardOutput();
    if (row.failed()) {
        std::fprintf(stderr, "error: %s\n", row.error.c_str());
        return kExitRowFailed;
    }
    return kExitOk;
}

int Run(int argc, char** argv) {
    CLI::App app{"Standard torque and torque-variation bands of preloaded ball screws, computed "
                 "from the texts as they would be typed into the Skarvel window.",
                 kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " + SKARVEL_VERSION,
                         "Print the version and exit");

    std::vector<std::string> values;
    std::string csvFile;
    CLI::Option* csv =
        app.add_option("--csv", csvFile,
                       "Batch mode: read screws from the CSV file FILE (standard input when FILE "
                       "is absent or \"-\"), whose header names the columns L, D, dp, Ph and Fa0, "
                       "and write one CSV result row per screw")
            ->expected(0, 1)
            ->type_name("[FILE]");
    app.add_option("values", values,
                   "L D dp Ph Fa0: thread length (mm), shaft diameter (mm), ball centre diameter "
                   "(mm), lead (mm) and preload (N); put \"--\" first if a value starts with "
                   "\"-\" and a letter")
        ->type_name("TEXT");
    app.footer("Exit status: 0 when everything was computed, 1 when a computation failed (in batch "
               "mode: some row carries an error), 2 for a usage error, a missing column or "
               "malformed CSV.");

    NumberArguments numbers;
    std::vector<std::string> args = numbers.Prepare(argc, argv);
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }
    numbers.Restore(csvFile);
    for (std::string& value : values) {
        numbers.Restore(value);
    }

    if (csv->count() > 0) {
        if (!values.empty()) {
            PrintDiagnostic("--csv takes at most one file and no screw values");
            return kExitUsage;
        }
        return RunBatch(csvFile);
    }
    if (values.size() != 5) {
        PrintDiagnostic("expected the five values L D dp Ph Fa0 (or --csv), got " +
                        std::to_string(values.size()) + "\nRun with --help for more information.");
        return kExitUsage;
    }
    return RunOne(values);
}

} // namespace

int main(int argc, char** argv) {
    // Adopt the user's locale, as the window's toolkit does at start-up, so the
    // tool exercises the core under the same conditions: a locale whose decimal
    // separator is "," must not change a single text.
    std::setlocale(LC_ALL, "");
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        PrintDiagnostic(e.what());
        return kExitUsage;
    }
}
