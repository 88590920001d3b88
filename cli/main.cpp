// SPDX-License-Identifier: MIT
// skarvel-calc: the command-line companion of the Skarvel window. It takes the
// texts a user would type and prints exactly the texts the window would show,
// for one screw as a readable report or for many screws as CSV.

#include "calc/ascii.h"
#include "cli/batch.h"
#include "cli/csv.h"
#include "cli/csv_rows.h"
#include "cli/output_file.h"
#include "cli/platform.h"
#include "cli/row.h"
#include "cli/table.h"
#include "cli/xlsx.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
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
    std::string encoding;         // --encoding, or empty
    std::string output;           // --output, or empty for standard output
    std::string sheet;            // --sheet, or empty for the first
    bool noByteOrderMark = false; // --no-bom
    BatchOptions options;
};

// A usage error found while setting up the batch.
class UsageProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class OutputFormat { Csv, Xlsx };

// The format an output file's name asks for.
OutputFormat FormatOfName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::string extension =
        skarvel::AsciiLowered(dot == std::string::npos ? "" : path.substr(dot + 1));
    if (extension == "csv") {
        return OutputFormat::Csv;
    }
    if (extension == "xlsx") {
        return OutputFormat::Xlsx;
    }
    throw UsageProblem("--output: '" + path +
                       "' names neither a .csv nor an .xlsx file; the name's ending chooses the "
                       "format");
}

// Whether CSV output starts with a byte order mark. It does where the input
// had one or was not UTF-8: a program that saves CSV so reads it back as
// UTF-8 only with one. On Windows a file gets one whatever the input: Excel,
// which opens a .csv file at a double click, reads UTF-8 without it in the
// ANSI code page ("Â±30%" for "±30%"). Standard output, which
// another program reads, keeps to the input's rule. --no-bom leaves it out.
bool StartsWithByteOrderMark(bool inputAsksForOne, bool toFile, bool noByteOrderMark) {
    if (noByteOrderMark) {
        return false;
    }
#ifdef _WIN32
    return inputAsksForOne || toFile;
#else
    static_cast<void>(toFile);
    return inputAsksForOne;
#endif
}

// Says, in one line, why an output file cannot be written where it is named,
// before anything is read or computed: its folder is missing or is not a
// folder. True when it can be tried (whatever else may still fail then).
bool OutputFolderExists(const std::string& output) {
#ifdef _WIN32
    const std::size_t slash = output.find_last_of("/\\");
#else
    const std::size_t slash = output.rfind('/');
#endif
    if (slash == std::string::npos || slash == 0) {
        return true; // the current folder, or the root
    }
    const std::string folder = output.substr(0, slash);
#ifdef _WIN32
    if (folder.size() == 2 && folder[1] == ':') {
        return true; // a drive's root: "C:\\results.csv"
    }
    const std::filesystem::path path(Wide(folder));
#else
    const std::filesystem::path path(folder);
#endif
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        return true;
    }
    PrintDiagnostic("cannot write '" + output + "': " +
                    (std::filesystem::exists(status)
                         ? "'" + folder + "' is not a folder"
                         : "the folder '" + folder + "' does not exist"));
    return false;
}

// How CSV output is written.
struct CsvOutput {
    bool decimalComma = false;
    bool byteOrderMark = false;
    const CsvReader* delimiterFrom = nullptr; // the output keeps the input's separator
    char delimiter = ',';                     // the separator when there is none to keep
};

// A CSV file being written into the temporary output file, which keeps the
// stream: Finish writes what is pending, OutputFile::Commit flushes it.
class CsvFileSink : public RowSink {
public:
    CsvFileSink(std::FILE* file, const std::string& name, const CsvOutput& settings)
        : writer_(WriteToStream(file, "'" + name + "'")),
          sink_(writer_, settings.decimalComma, settings.byteOrderMark) {
        writer_.SetDelimiter(settings.delimiter);
        if (settings.delimiterFrom != nullptr) {
            sink_.FollowDelimiterOf(*settings.delimiterFrom);
        }
    }

    void Add(const Cell& cell) override { sink_.Add(cell); }
    void AddInputCell(const Cell& cell) override { sink_.AddInputCell(cell); }
    void EndRow(RowStyle style) override { sink_.EndRow(style); }
    void Finish() override { sink_.Finish(); }

private:
    CsvWriter writer_;
    CsvRowSink sink_;
};

// The sink that writes `file` in `format`; `shownName` is the target as the
// user gave it.
std::unique_ptr<RowSink> OpenOutputSink(const OutputFile& file, const std::string& shownName,
                                        OutputFormat format, const CsvOutput& csv) {
    if (format == OutputFormat::Xlsx) {
        return std::make_unique<XlsxSink>(file.writerPath());
    }
    return std::make_unique<CsvFileSink>(file.stream(), shownName, csv);
}

// Whether the output file is the file the batch reads, however either is
// spelled (links included): writing it would lose the input. Says so in one
// line.
bool OutputIsInput(const BatchRequest& request) {
    const std::optional<FileIdentity> output = IdentityOfPath(request.output);
    if (!output) {
        return false;
    }
    const bool useStdin = request.file.empty() || request.file == "-";
    const std::optional<FileIdentity> input =
        useStdin ? IdentityOfStream(stdin) : IdentityOfPath(request.file);
    if (input != output) {
        return false;
    }
    PrintDiagnostic(
        "--output '" + request.output + "' is the same file as " +
        (useStdin ? std::string("standard input") : "the input '" + request.file + "'") +
        "; writing it would replace the input, so nothing was written: choose another "
        "name, such as '" +
        OtherOutputName(request.output) + "'");
    return true;
}

// Closes an input the batch opened, on every path.
struct Closer {
    std::FILE* stream;
    bool owned;
    ~Closer() {
        if (owned && stream != nullptr) {
            std::fclose(stream);
        }
    }
};

// Runs the batch from `source` into the output the request names: CSV on
// standard output, or a file in the format its name asks for.
int WriteBatch(RowSource& source, const BatchRequest& request, OutputFormat format, CsvOutput csv,
               const BatchOptions& options) {
    csv.byteOrderMark = StartsWithByteOrderMark(csv.byteOrderMark, !request.output.empty(),
                                                request.noByteOrderMark);
    if (request.output.empty()) {
        CsvWriter writer([](std::string_view block) { WriteText(stdout, block); });
        writer.SetDelimiter(csv.delimiter);
        CsvRowSink sink(writer, csv.decimalComma, csv.byteOrderMark);
        if (csv.delimiterFrom != nullptr) {
            sink.FollowDelimiterOf(*csv.delimiterFrom);
        }
        const int status = RunBatch(source, sink, options, PrintDiagnostic);
        FlushStandardOutput();
        return status;
    }

    if (OutputIsInput(request)) {
        return kExitUsage;
    }
    // The output is written beside the target under a temporary name and
    // takes the target's name only when complete, so an earlier file of that
    // name stays as it was if the batch cannot finish.
    OutputFile file(request.output, format == OutputFormat::Xlsx ? OutputFile::Kind::Named
                                                                 : OutputFile::Kind::Stream);
    const std::unique_ptr<RowSink> sink = OpenOutputSink(file, request.output, format, csv);
    const int status = RunBatch(source, *sink, options, PrintDiagnostic);
    if (status == kExitUsage) {
        return status;
    }
    file.Commit();
    return status;
}

// `text` as one word on a command line: in double quotes unless it is made of
// letters, digits and "._-" only.
std::string ShellWord(const std::string& text) {
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
    return plain ? text : "\"" + text + "\"";
}

// Whether two encoding names are, for telling the user which one to use, the
// same: one name for another ("cp1252", "windows-1252"), or one encoding that
// extends the other (GB18030 the GBK of Windows' cp936).
bool SameEncodingFamily(const std::string& a, const std::string& b) {
    const auto family = [](const std::string& name) {
        std::string key;
        for (const char c : name) {
            if (c != '-' && c != '_') {
                key += skarvel::AsciiLower(c);
            }
        }
        for (const char* chinese : {"cp936", "gbk", "gb18030", "gb2312", "windows936"}) {
            if (key == chinese) {
                return std::string("gb");
            }
        }
        if (key == "windows1252") {
            return std::string("cp1252");
        }
        return key;
    };
    return family(a) == family(b);
}

// The batch over a file that is not CSV text: a workbook's worksheet, or one
// line saying what to save any other kind of file as. `file` holds the whole
// input and can seek; it is null when standard input could only be kept in
// memory.
int RunFileOfKind(FileKind kind, std::FILE* file, const std::string& shownName,
                  const BatchRequest& request, OutputFormat format) {
    if (kind != FileKind::Xlsx) {
        PrintDiagnostic(SaveAsAdvice(kind, shownName));
        return kExitUsage;
    }
    if (file == nullptr) {
        PrintDiagnostic("cannot keep the workbook on standard input in a temporary file; name "
                        "the file instead");
        return kExitUsage;
    }
    XlsxSource source(file, shownName, request.sheet);
    CsvOutput csv;
    csv.decimalComma = request.options.decimalComma;
    // A workbook has no separator to keep: commas, or semicolons beside
    // decimal commas, as spreadsheets save CSV where the comma is decimal.
    csv.delimiter = csv.decimalComma ? ';' : ',';
    BatchOptions options = request.options;
    // The table may be on another worksheet: the first one that has a header
    // is named, or else the worksheets there are.
    options.noHeaderAdvice = [&]() -> NoHeaderAdvice {
        const std::vector<std::string>& sheets = source.SheetNames();
        if (sheets.size() < 2) {
            return {};
        }
        const std::string& current = request.sheet.empty() ? sheets.front() : request.sheet;
        std::string list;
        for (const std::string& name : sheets) {
            list += (list.empty() ? "'" : ", '") + name + "'";
            if (name == current) {
                continue;
            }
            try {
                XlsxSource other(file, shownName, name);
                if (const std::optional<long> row = FindHeader(other, request.options)) {
                    return {{"the worksheet '" + name + "' has a header, in row " +
                             std::to_string(*row) + ": read it with --sheet " + ShellWord(name)},
                            true};
                }
            } catch (const XlsxError&) {
                // A worksheet that cannot be read has no header to point to.
            }
        }
        return {{"this is the worksheet '" + current +
                 "'; read another one with --sheet <name> (the workbook's worksheets are " + list +
                 ")"}};
    };
    return WriteBatch(source, request, format, csv, options);
}

int RunBatch(const BatchRequest& request) {
    UseBinaryStandardStreams();
    const OutputFormat format =
        request.output.empty() ? OutputFormat::Csv : FormatOfName(request.output);
    if (!request.encoding.empty() && !IsKnownEncoding(request.encoding)) {
        throw UsageProblem("--encoding: '" + request.encoding +
                           "' is not an encoding this system knows");
    }
    if (!request.output.empty() && !OutputFolderExists(request.output)) {
        return kExitUsage;
    }

    const std::string& file = request.file;
    const bool useStdin = file.empty() || file == "-";
    const std::string inputName = useStdin ? "standard input" : "'" + file + "'";
    std::FILE* input = useStdin ? stdin : OpenFile(file, "rb");
    if (input == nullptr) {
        const int error = errno;
        PrintDiagnostic("cannot open '" + file + "': " + std::strerror(error));
        return kExitUsage;
    }
    Closer closer{input, !useStdin};

    // A workbook, or any other file that is not text, is told by its content,
    // whatever its name.
    const bool seekable = std::fseek(input, 0, SEEK_CUR) == 0;
    if (seekable) {
        const FileKind kind = DetectFileKind(input);
        if (kind != FileKind::Text) {
            return RunFileOfKind(kind, input, inputName, request, format);
        }
    }

    // The whole input is looked at before anything is written. A pipe is kept
    // on the way, to be read again: in a temporary file, or in memory where
    // none can be made (Windows makes them in the drive's root folder).
    Closer spool{nullptr, true};
    std::string held;
    if (!seekable) {
        spool.stream = std::tmpfile();
    }
    const long start = seekable ? std::ftell(input) : 0;
    const auto keep = [&](std::string_view block) {
        if (seekable) {
            return;
        }
        if (spool.stream == nullptr) {
            held.append(block);
        } else if (std::fwrite(block.data(), 1, block.size(), spool.stream) != block.size()) {
            const int error = errno;
            throw IoError("cannot keep " + inputName +
                          " in a temporary file: " + std::strerror(error));
        }
    };
    const InputScan scan = ScanInput(ReadFromStream(input, inputName), keep);
    if (scan.kind == InputScan::Kind::Zip || scan.kind == InputScan::Kind::Ole2) {
        // Only a pipe comes this far with such a file: a named file was told
        // apart above. The scan stops at the first block once it sees an
        // archive, so the rest of the pipe still has to go to the spool: a
        // workbook's directory is at its end. Without a temporary file the
        // workbook cannot be read anyway, and its first bytes say what it is.
        std::vector<char> rest(spool.stream != nullptr ? kReadChunk : 0);
        const ReadFn read = ReadFromStream(input, inputName);
        while (const std::size_t n = rest.empty() ? 0 : read(rest.data(), rest.size())) {
            keep(std::string_view(rest.data(), n));
        }
        const FileKind kind =
            spool.stream != nullptr ? DetectFileKind(spool.stream) : KindFromHead(held);
        return RunFileOfKind(kind, spool.stream, inputName, request, format);
    }
    ReadFn readText;
    if (!seekable && spool.stream == nullptr) {
        readText = [&held, at = std::size_t{0}](char* buffer, std::size_t capacity) mutable {
            const std::size_t n = std::min(capacity, held.size() - at);
            std::copy_n(held.data() + at, n, buffer);
            at += n;
            return n;
        };
    } else {
        std::FILE* text = seekable ? input : spool.stream;
        if (std::fseek(text, seekable ? start : 0, SEEK_SET) != 0) {
            const int error = errno;
            throw IoError("cannot read " + inputName + " again: " + std::strerror(error));
        }
        readText = ReadFromStream(text, inputName);
    }

    if (!request.sheet.empty()) {
        throw UsageProblem("--sheet: the input is CSV text, which has no sheets");
    }
    if (scan.kind == InputScan::Kind::Utf16WithoutMark && request.encoding.empty()) {
        PrintDiagnostic(NotUtf8Message(scan));
        return kExitUsage;
    }
    std::string encoding = request.encoding;
    if (scan.kind == InputScan::Kind::NotUtf8 && encoding.empty()) {
        // Where spreadsheet programs save CSV in the system's code page, that
        // is what such text is in.
        encoding = scan.byteOrderMark ? std::string() : SystemLegacyEncoding();
        if (encoding.empty()) {
            PrintDiagnostic(NotUtf8Message(scan));
            return kExitUsage;
        }
    }

    CsvReader reader(std::move(readText), kReadChunk, request.delimiter, encoding);
    CsvRowSource source(reader, request.options.decimalComma);
    CsvOutput csv;
    csv.decimalComma = request.options.decimalComma;
    csv.byteOrderMark = scan.byteOrderMark || !encoding.empty();
    csv.delimiterFrom = &reader;
    BatchOptions options = request.options;
    options.separation = [&reader] { return CsvSeparation(reader.Delimiter()); };
    // Text in the wrong one of the legacy encodings has a header in letters
    // that match nothing.
    if (scan.kind == InputScan::Kind::NotUtf8 && !encoding.empty() &&
        !scan.likelyEncoding.empty() && !SameEncodingFamily(encoding, scan.likelyEncoding)) {
        options.noHeaderAdvice = [&]() -> NoHeaderAdvice {
            return {{"the text is not UTF-8 and was read as " + encoding +
                     (request.encoding.empty() ? " (the system's ANSI code page)"
                                               : " (as --encoding says)") +
                     ", but it is likely " + scan.likelyEncoding + ": read it with --encoding " +
                     scan.likelyEncoding},
                    true};
        };
    }
    return WriteBatch(source, request, format, csv, options);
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
    const bool computed = !row.failed();
    if (onlyClass) {
        RequireClass(row, *onlyClass);
    }
    const std::string table = FormatScrewTable(row, onlyClass);
    if (computed) {
        // An input that leaves a group at "----" is what keeps a class from
        // being offered, and the error says so instead.
        std::string classError = std::move(row.error);
        row.error.clear();
        ExplainUnusableGroups(screw, InputTexts(screw), kInputNames, row);
        if (!row.failed()) {
            row.error = std::move(classError);
        }
    }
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
    // "/path" is a file name on every system, never a Windows-style option.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(kProgram) + " " + SKARVEL_VERSION,
                         "Print the version and exit");

    std::vector<std::string> values;
    std::string csvFile;
    std::string checkFile;
    std::string delimiter;
    std::string className;
    std::string encoding;
    std::string output;
    std::string sheet;
    std::vector<std::string> columnMaps;
    bool numbers = false;
    bool decimalComma = false;
    bool noByteOrderMark = false;
    CLI::Option* csv =
        app.add_option("--csv", csvFile,
                       "Batch mode: read screws from FILE (standard input when FILE is absent or "
                       "\"-\"), as \"check FILE\" does")
            ->expected(0, 1)
            ->type_name("[FILE]");
    CLI::App* check = app.add_subcommand(
        "check",
        "Batch mode: read the screws of FILE (\"-\" for standard input), a CSV file or an .xlsx "
        "workbook (its first worksheet, or the one --sheet names; told by its content), and write "
        "it "
        "out again with the results beside each row, to standard output or to the --output "
        "file. Every row and cell is kept, so row N of the output is row N of the input. The "
        "header, the first of the first 20 rows naming the columns L, D, dp, Ph and Fa0 (any "
        "order and letter case; blanks and a unit such as \"[mm]\" or \"(N)\" ignored; the "
        "window's own labels too), may name a column \"class\"; fields are separated by commas, "
        "semicolons or tabs, whichever the header shows, and the output uses the same. Input is "
        "UTF-8, or UTF-16 with a byte order mark, or in the encoding --encoding names; CSV output "
        "is UTF-8, with a byte order mark when the input had one or was not UTF-8, and on "
        "Windows in an --output file always (Excel reads UTF-8 without one in the ANSI code "
        "page); --no-bom leaves it out. A bad row gets "
        "its error in the \"error\" column and on standard error, and the batch goes on");
    check->fallthrough();
    check->add_option("file", checkFile, "The CSV file or .xlsx workbook")
        ->required()
        ->type_name("FILE");
    CLI::Option* delimiterOption =
        app.add_option("--delimiter", delimiter,
                       "Batch mode: read fields separated by D (\",\", \";\" or \"tab\") instead "
                       "of the one the header shows")
            ->type_name("D");
    CLI::Option* encodingOption =
        app.add_option("--encoding", encoding,
                       "Batch mode: the input is text in the encoding NAME (GBK, GB18030, "
                       "windows-1252, Shift_JIS, Big5 ...) unless it starts with a byte order "
                       "mark. Without it, text that is not UTF-8 is read in the system's ANSI "
                       "code page on Windows and refused elsewhere, with its likely encoding")
            ->type_name("NAME");
    CLI::Option* outputOption =
        app.add_option("-o,--output", output,
                       "Batch mode: write FILE instead of standard output, CSV or an .xlsx "
                       "workbook as its name ends; it appears only once complete, keeps the "
                       "permissions of a file it replaces, and may not be the input file under "
                       "any name")
            ->type_name("FILE");
    CLI::Option* sheetOption =
        app.add_option("--sheet", sheet,
                       "Batch mode: read the worksheet NAME of a workbook instead of the first; "
                       "letter case does not matter unless two sheets differ only in it")
            ->type_name("NAME");
    CLI::Option* columnOption =
        app.add_option("--column", columnMaps,
                       "Batch mode: the input column C (L, D, dp, Ph, Fa0 or class) is the one "
                       "whose header is NAME, as in --column L=Length; once for each column")
            ->type_name("C=NAME");
    app.add_option("--class", className,
                   "Only the rate and torque bands of precision class C (C0, C1, C3, C5 or C7); "
                   "a row or screw for which C is not offered gets an error. In batch mode a "
                   "\"class\" column names the class row by row instead, and C then stands in "
                   "for its empty cells")
        ->type_name("C");
    CLI::Option* numbersOption =
        app.add_flag("--numbers", numbers,
                     "Batch mode: write the standard torque, the rates and the torque bands as "
                     "plain numbers for spreadsheets: the displayed digits without units, each "
                     "band split into _low and _high columns (C3_nm_low, C3_nm_high, "
                     "C3_kgfcm_low, C3_kgfcm_high)");
    CLI::Option* noBomOption =
        app.add_flag("--no-bom", noByteOrderMark,
                     "Batch mode: write CSV without a byte order mark, whatever the input and "
                     "the system");
    CLI::Option* decimalCommaOption =
        app.add_flag("--decimal-comma", decimalComma,
                     "Batch mode: read \"41,75\" as 41.75, and write the --numbers values of a "
                     "CSV file with a decimal comma too");
    app.add_option("values", values,
                   "L D dp Ph Fa0: thread length (mm), shaft diameter (mm), ball centre diameter "
                   "(mm), lead (mm) and preload (N); put \"--\" first if a value starts with "
                   "\"-\" and a letter")
        ->type_name("TEXT");
    app.footer(
        "Exit status: 0 when everything was computed, 1 when a computation failed or an empty or "
        "zero input leaves L/D or the standard torque at \"----\" (in batch mode: some row carries "
        "an error; the first input of the group at fault is named, as in \"L is empty, so there "
        "is no L/D ratio\"), 2 for a usage error or input that is unusable as a whole (no header, "
        "a repeated column, an unterminated quoted field at the end, undecodable text, a read or "
        "write error); then only that is reported, no row errors, and an --output file is not "
        "written at all. Without a header, the message says which row came closest, what it "
        "lacks, and which of --column, --delimiter, --sheet or --encoding would help.\n"
        "\n"
        "An --output file is written under a temporary name beside it and takes its name only "
        "when complete: a run interrupted by Ctrl+C or a signal leaves neither a partial file "
        "nor the temporary one, and an earlier file of that name as it was. A file it replaces "
        "keeps its permissions (on Windows its hidden and system attributes; a read-only file "
        "is refused). An --output that is the input file, however it is named (./bom.csv, a "
        "link), is refused with exit status 2 before anything is written.\n"
        "\n"
        "Numbers are read with a decimal point, as the window reads them: \"41,75\" is an error "
        "for its row unless --decimal-comma is given. Thousands separators are read where they "
        "can mean nothing else (\"1,300.5\", \"1,300,000\"; \"1.300,5\" with --decimal-comma); "
        "\"1,300\" (\"1.300\" with --decimal-comma) could be 1300 or 1.3 and is an error that "
        "says how to write either.\n"
        "\n"
        "Example: a semicolon file, one class\n"
        "  $ cat screws.csv\n"
        "  Pos;L;D;dp;Ph;Fa0\n"
        "  1;1300;40;41.75;10;3000\n"
        "  2;3000;60;41.75;10;3000\n"
        "  3;1300;40;41,75;10;3000\n"
        "  $ skarvel-calc --csv screws.csv --class C3 > results.csv\n"
        "  skarvel-calc: row 4, column dp: '41,75' is not a valid floating point value. Numbers "
        "with a decimal comma need --decimal-comma.\n"
        "  skarvel-calc: 1 of 3 rows failed\n"
        "  $ cat results.csv\n"
        "  Pos;L;D;dp;Ph;Fa0;ld_ratio;standard_torque;classes;C3_rate;C3_nm;C3_kgfcm;error\n"
        "  1;1300;40;41.75;10;3000;32.5;865 N.mm;C0 C1 C3 C5 C7;\u00B130%;0.61~1.12 N.m;"
        "6.17~11.46 Kgf.cm;\n"
        "  2;3000;60;41.75;10;3000;50;865 N.mm;C0 C1 C3 C5 C7;\u00B135%;0.56~1.17 N.m;"
        "5.73~11.9 Kgf.cm;\n"
        "  3;1300;40;41,75;10;3000;32.5;;;;;;'41,75' is not a valid floating point value. "
        "Numbers with a decimal comma need --decimal-comma.\n"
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
        "  5000,50,41.75,10,17372.4,100,5007,C3 C5 C7,30,3.5,6.51,35.74,66.37,\n"
        "\n"
        "Example: a bill of materials saved by a German spreadsheet (CSV UTF-8, so it starts "
        "with a byte order mark; decimal commas; units in the header; its own class column)\n"
        "  $ cat stueckliste.csv\n"
        "  Pos.;Teil;L [mm];D [mm];dp [mm];Ph [mm];Fa0 (N);Klasse\n"
        "  1;KGT 40x10;1300;40;41,75;10;3000;C3\n"
        "  2;KGT 50x10;5000;50;41,75;10;17372,4;C5\n"
        "  $ skarvel-calc check stueckliste.csv --decimal-comma --numbers --column "
        "class=Klasse -o ergebnis.csv\n"
        "  $ cat ergebnis.csv\n"
        "  Pos.;Teil;L [mm];D [mm];dp [mm];Ph [mm];Fa0 (N);Klasse;ld_ratio;standard_torque;"
        "classes;rate;nm_low;nm_high;kgfcm_low;kgfcm_high;error\n"
        "  1;KGT 40x10;1300;40;41,75;10;3000;C3;32,5;865;C0 C1 C3 C5 C7;30;0,61;1,12;6,17;"
        "11,46;\n"
        "  2;KGT 50x10;5000;50;41,75;10;17372,4;C5;100;5007;C3 C5 C7;35;3,25;6,76;33,18;"
        "68,92;\n"
        "  (ergebnis.csv starts with a byte order mark too, as the input did, so the "
        "spreadsheet opens it as UTF-8)\n"
        "\n"
        "Example: the workbook itself, in and out\n"
        "  $ skarvel-calc check bom.xlsx --numbers -o results.xlsx\n"
        "  (results.xlsx: every row and cell of bom.xlsx's first worksheet, then the result "
        "columns; numbers as number cells, dates as dates, texts as text cells, the header row "
        "bold and frozen. A CSV input's plain decimal numbers, such as 1300, -2.5 or, with "
        "--decimal-comma, 41,75, become number cells there too; 0012 or 1e3 stay texts)\n"
        "\n"
        "A workbook's dates come out in CSV as 2024-03-15, 2024-03-15 08:30:00 or 08:30:00. A "
        "date, or a formula the workbook holds without a computed value, is no input: its row "
        "gets an error naming the cell.");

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
    numberArguments.Restore(checkFile);
    numberArguments.Restore(output);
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

    const bool batch = csv->count() > 0 || check->parsed();
    if (!batch) {
        for (const CLI::Option* option :
             {delimiterOption, encodingOption, outputOption, sheetOption, columnOption,
              numbersOption, decimalCommaOption, noBomOption}) {
            if (option->count() > 0) {
                return UsageError(option->get_name() + " requires --csv or check");
            }
        }
    }
    if (batch) {
        if (check->parsed()) {
            if (csv->count() > 0) {
                return UsageError("give either check FILE or --csv, not both");
            }
            csvFile = checkFile;
        }
        // "--csv --numbers FILE" leaves FILE to the positional values.
        if (csvFile.empty() && values.size() == 1 && !check->parsed()) {
            csvFile = values.front();
            values.clear();
        }
        if (!values.empty()) {
            return UsageError(check->parsed() ? "check takes one file and no screw values"
                                              : "--csv takes at most one file and no screw values");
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
        for (const std::string& map : columnMaps) {
            const std::size_t equals = map.find('=');
            std::optional<std::size_t> column;
            for (std::size_t c = 0; c < kReadColumns && equals != std::string::npos; ++c) {
                const std::string_view name = c < kInputNames.size() ? kInputNames[c] : "class";
                if (std::string_view(map).substr(0, equals) == name) {
                    column = c;
                }
            }
            if (!column || equals + 1 == map.size()) {
                return UsageError("--column: '" + map +
                                  "' is not C=NAME with C one of L, D, dp, Ph, Fa0 and class");
            }
            std::string& name = request.options.columnNames[*column];
            if (!name.empty()) {
                const std::string column = map.substr(0, equals);
                std::string message = "--column: column " + column + " is named twice (";
                message += column;
                message += "=";
                message += name;
                message += " and ";
                message += map;
                message += ")";
                return UsageError(message);
            }
            name = map.substr(equals + 1);
        }
        if (const std::string clash = ColumnNameClash(request.options); !clash.empty()) {
            return UsageError(clash);
        }
        request.encoding = encoding;
        request.output = output;
        request.sheet = sheet;
        request.noByteOrderMark = noByteOrderMark;
        request.options.onlyClass = onlyClass;
        request.options.numbers = numbers;
        request.options.decimalComma = decimalComma;
        try {
            return RunBatch(request);
        } catch (const UsageProblem& e) {
            return UsageError(e.what());
        }
    }
    if (values.size() != skarvel::kInputCount) {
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
