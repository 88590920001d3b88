// SPDX-License-Identifier: MIT
// The real skarvel-calc writing --output files: an output that is the input
// under another name or in a folder that is not there is refused, the byte
// order mark follows the input unless --no-bom leaves it out, a replaced file keeps its mode, and a
// run ended by SIGINT or SIGTERM leaves no temporary file and the old output as it was.

#include "folder_files.h"
#include "process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using skarvel::testing::Names;
using skarvel::testing::ReadFile;
using skarvel::testing::RunProcess;
using skarvel::testing::WriteFile;

const std::string kBinary = SKARVEL_CALC_PATH;
const fs::path kFixtures = fs::path(SKARVEL_GOLDEN_DIR) / ".." / "xlsx";

// A fresh folder of the test's own, and the working directory while the test
// runs, so that relative spellings can be tried.
class OutputFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() / ("skarvel-cli-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    fs::path old_;
};

struct SameFileCase {
    const char* name;
    const char* input;  // the bill of materials ("bom.csv" or "bom.xlsx")
    const char* output; // how -o names it
    const char* shown;  // the other name the message suggests
    bool viaStdin = false;
};

void PrintTo(const SameFileCase& c, std::ostream* os) {
    *os << c.name;
}

class SameFileTest : public OutputFolder, public ::testing::WithParamInterface<SameFileCase> {};

const SameFileCase kSameFileCases[] = {
    {"csv_same_name", "bom.csv", "bom.csv", "bom-checked.csv"},
    {"csv_dot_slash", "bom.csv", "./bom.csv", "./bom-checked.csv"},
    {"csv_through_a_subfolder", "bom.csv", "sub/../bom.csv", "sub/../bom-checked.csv"},
    {"csv_symbolic_link", "bom.csv", "link.csv", "link-checked.csv"},
    {"csv_link_in_a_subfolder", "bom.csv", "sub/link.csv", "sub/link-checked.csv"},
    {"csv_hard_link", "bom.csv", "hard.csv", "hard-checked.csv"},
    {"csv_on_standard_input", "bom.csv", "./bom.csv", "./bom-checked.csv", true},
    {"xlsx_same_name", "bom.xlsx", "bom.xlsx", "bom-checked.xlsx"},
    {"xlsx_dot_slash", "bom.xlsx", "./bom.xlsx", "./bom-checked.xlsx"},
    {"xlsx_through_a_subfolder", "bom.xlsx", "sub/../bom.xlsx", "sub/../bom-checked.xlsx"},
    {"xlsx_symbolic_link", "bom.xlsx", "link.xlsx", "link-checked.xlsx"},
    {"xlsx_hard_link", "bom.xlsx", "hard.xlsx", "hard-checked.xlsx"},
};

// The output would replace the input: one line naming both, exit status 2,
// and no file written or changed, for each way of naming the same file.
TEST_P(SameFileTest, IsRefusedBeforeAnythingIsWritten) {
    const SameFileCase& c = GetParam();
    const bool workbook = fs::path(c.input).extension() == ".xlsx";
    const std::string ending = workbook ? ".xlsx" : ".csv";
    if (workbook) {
        fs::copy_file(kFixtures / "openpyxl.xlsx", c.input);
    } else {
        WriteFile(c.input, "Pos,L,D,dp,Ph,Fa0\n1,1300,40,41.75,10,3000\n");
    }
    fs::create_symlink(c.input, "link" + ending);
    fs::create_symlink("../" + std::string(c.input), "sub/link" + ending);
    fs::create_hard_link(c.input, "hard" + ending);
    const std::string before = ReadFile(c.input);
    const std::vector<std::string> names = Names(dir_);

    const std::vector<std::string> args =
        c.viaStdin ? std::vector<std::string>{kBinary, "check", "-", "-o", c.output}
                   : std::vector<std::string>{kBinary, "check", c.input, "-o", c.output};
    const auto result = RunProcess(args, c.viaStdin ? c.input : "", {});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    const std::string input =
        c.viaStdin ? std::string("standard input") : "the input '" + std::string(c.input) + "'";
    EXPECT_EQ(result.err, "skarvel-calc: --output '" + std::string(c.output) +
                              "' is the same file as " + input +
                              "; writing it would replace the input, so nothing was written: "
                              "choose another name, such as '" +
                              c.shown + "'\n");
    EXPECT_EQ(ReadFile(c.input), before);
    EXPECT_EQ(Names(dir_), names);
    EXPECT_EQ(Names(dir_ / "sub"), std::vector<std::string>{"link" + ending});
}

INSTANTIATE_TEST_SUITE_P(Cli, SameFileTest, ::testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingFolderCase {
    const char* name;
    const char* input;  // "bom.csv" or "bom.xlsx"
    const char* output; // how -o names it
    const char* reason; // what the message says after "cannot write '<output>': "
};

void PrintTo(const MissingFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingFolderTest : public OutputFolder,
                          public ::testing::WithParamInterface<MissingFolderCase> {};

const MissingFolderCase kMissingFolderCases[] = {
    {"csv", "bom.csv", "nowhere/results.csv", "the folder 'nowhere' does not exist"},
    {"xlsx", "bom.csv", "nowhere/results.xlsx", "the folder 'nowhere' does not exist"},
    {"workbook_to_csv", "bom.xlsx", "nowhere/results.csv", "the folder 'nowhere' does not exist"},
    {"deeper", "bom.csv", "sub/a/b/results.csv", "the folder 'sub/a/b' does not exist"},
    {"folder_is_a_file", "bom.csv", "bom.csv/results.xlsx", "'bom.csv' is not a folder"},
};

// An output in a folder that is not there: the program's own one line (never
// the library's), exit status 2, and nothing written anywhere.
TEST_P(MissingFolderTest, IsOneLineBeforeAnythingIsComputed) {
    const MissingFolderCase& c = GetParam();
    if (fs::path(c.input).extension() == ".xlsx") {
        fs::copy_file(kFixtures / "openpyxl.xlsx", c.input);
    } else {
        WriteFile(c.input, "Pos,L,D,dp,Ph,Fa0\n1,1300,40,41.75,10,3000\n");
    }
    const std::vector<std::string> names = Names(dir_);
    const auto result = RunProcess({kBinary, "check", c.input, "-o", c.output}, "", {});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "skarvel-calc: cannot write '" + std::string(c.output) + "': " + c.reason + "\n");
    EXPECT_EQ(Names(dir_), names);
    EXPECT_TRUE(Names(dir_ / "sub").empty());
}

INSTANTIATE_TEST_SUITE_P(Cli, MissingFolderTest, ::testing::ValuesIn(kMissingFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct ByteOrderMarkCase {
    const char* name;
    bool inputHasOne;
    bool toFile;
    bool noBom;
    bool written;
};

void PrintTo(const ByteOrderMarkCase& c, std::ostream* os) {
    *os << c.name;
}

class ByteOrderMarkTest : public OutputFolder,
                          public ::testing::WithParamInterface<ByteOrderMarkCase> {};

// Here a CSV output starts with a byte order mark where the input had one,
// in a file and on standard output alike, unless --no-bom says otherwise.
const ByteOrderMarkCase kByteOrderMarkCases[] = {
    {"file_after_a_mark", true, true, false, true},
    {"file_after_none", false, true, false, false},
    {"stdout_after_a_mark", true, false, false, true},
    {"stdout_after_none", false, false, false, false},
    {"file_no_bom", true, true, true, false},
    {"stdout_no_bom", true, false, true, false},
};

TEST_P(ByteOrderMarkTest, FollowsTheInputUnlessNoBomIsGiven) {
    const ByteOrderMarkCase& c = GetParam();
    const std::string rows = "Pos,L,D,dp,Ph,Fa0\n1,1300,40,41.75,10,3000\n";
    WriteFile("bom.csv", (c.inputHasOne ? std::string(kByteOrderMark) : "") + rows);
    std::vector<std::string> args{kBinary, "check", "bom.csv"};
    if (c.toFile) {
        args.insert(args.end(), {"-o", "results.csv"});
    }
    if (c.noBom) {
        args.emplace_back("--no-bom");
    }
    const auto result = RunProcess(args, "", {});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string written = c.toFile ? ReadFile("results.csv") : result.out;
    EXPECT_EQ(written.starts_with(kByteOrderMark), c.written);
    EXPECT_TRUE(written.substr(c.written ? kByteOrderMark.size() : 0).starts_with("Pos,L,D"))
        << written;
}

INSTANTIATE_TEST_SUITE_P(Cli, ByteOrderMarkTest, ::testing::ValuesIn(kByteOrderMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another file, even one with the input's name in another folder, is written.
TEST_F(OutputFolder, AnOutputThatIsAnotherFileIsWritten) {
    WriteFile("bom.csv", "L,D,dp,Ph,Fa0\n1300,40,41.75,10,3000\n");
    WriteFile("sub/bom.csv", "old output\n");
    const auto result = RunProcess({kBinary, "check", "bom.csv", "-o", "sub/bom.csv"}, "", {});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ReadFile("sub/bom.csv").rfind("L,D,dp,Ph,Fa0,ld_ratio,", 0), 0U);
    EXPECT_EQ(Names(dir_ / "sub"), std::vector<std::string>{"bom.csv"});
}

// A private output stays private when it is written again; a new one gets
// the umask's mode.
TEST_F(OutputFolder, AReplacedOutputKeepsItsModeInBothFormats) {
    WriteFile("bom.csv", "L,D,dp,Ph,Fa0\n1300,40,41.75,10,3000\n");
    const mode_t oldMask = umask(022);
    for (const char* output : {"results.csv", "results.xlsx"}) {
        SCOPED_TRACE(output);
        WriteFile(output, "old output");
        ASSERT_EQ(chmod(output, 0600), 0);
        auto result = RunProcess({kBinary, "check", "bom.csv", "-o", output}, "", {});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        struct stat info {};
        ASSERT_EQ(stat(output, &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600U);
        EXPECT_NE(ReadFile(output), "old output");

        const std::string fresh = std::string("new-") + output;
        result = RunProcess({kBinary, "check", "bom.csv", "-o", fresh}, "", {});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        ASSERT_EQ(stat(fresh.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644U);
    }
    umask(oldMask);
    EXPECT_EQ(Names(dir_),
              (std::vector<std::string>{"bom.csv", "new-results.csv", "new-results.xlsx",
                                        "results.csv", "results.xlsx", "sub"}));
}

struct InterruptCase {
    const char* name;
    int signal;
    const char* output;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class InterruptTest : public OutputFolder, public ::testing::WithParamInterface<InterruptCase> {
protected:
    // A bill of materials long enough that writing its output takes a while.
    // Its name is this process's own: ctest runs each case as a process of
    // its own, side by side, and one's tear-down must not take another's input.
    static void SetUpTestSuite() {
        bigInput_ = fs::temp_directory_path() /
                    ("skarvel-cli-interrupt-input-" + std::to_string(getpid()) + ".csv");
        std::string text = "Pos,L,D,dp,Ph,Fa0\n";
        for (int row = 0; row < 300000; ++row) {
            text += std::to_string(row) + "," + std::to_string(1000 + row % 3000) +
                    ",40,41.75,10,3000\n";
        }
        WriteFile(bigInput_, text);
    }
    static void TearDownTestSuite() { fs::remove(bigInput_); }

    static fs::path bigInput_;
};

fs::path InterruptTest::bigInput_;

const InterruptCase kInterruptCases[] = {
    {"csv_sigint", SIGINT, "keep.csv"},
    {"csv_sigterm", SIGTERM, "keep.csv"},
    {"xlsx_sigint", SIGINT, "keep.xlsx"},
    {"xlsx_sigterm", SIGTERM, "keep.xlsx"},
};

// The signal comes as soon as the temporary output appears beside the old
// one; the program dies of that signal (as a shell sees it: 130 for SIGINT)
// and leaves the folder as it was.
TEST_P(InterruptTest, LeavesNoTemporaryFileAndTheOldOutputUntouched) {
    const InterruptCase& c = GetParam();
    WriteFile(c.output, "old output");
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0) << std::strerror(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The signals act as in a shell's foreground job, whatever the test runner ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> args = {kBinary, "check", bigInput_.string(), "-o", c.output};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    bool seen = false;
    std::string created;
    while (!seen) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0) {
            break;
        }
        alignas(inotify_event) std::array<char, 4096> buffer{};
        const ssize_t length = read(watch, buffer.data(), buffer.size());
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            created = event->len > 0 ? event->name : "";
            seen = seen || created.rfind(std::string(c.output) + ".", 0) == 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    EXPECT_TRUE(seen) << "no temporary output appeared";
    kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the program ended by itself before the signal came, "
                                     << "with exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{c.output, "sub"})) << created;
    EXPECT_EQ(ReadFile(c.output), "old output");
}

INSTANTIATE_TEST_SUITE_P(Cli, InterruptTest, ::testing::ValuesIn(kInterruptCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
