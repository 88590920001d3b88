// SPDX-License-Identifier: MIT
// The --output file in-process: which names are one file, how the temporary
// file is made and removed, and what a replaced file keeps. Runs on Linux and,
// in the Windows build, under wine.

#include "cli/output_file.h"
#include "cli/text_decoding.h"
#include "tests/cli/folder_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using skarvel::cli::FileIdentity;
using skarvel::cli::IdentityOfPath;
using skarvel::cli::IdentityOfStream;
using skarvel::cli::IoError;
using skarvel::cli::OtherOutputName;
using skarvel::cli::OutputFile;
using skarvel::cli::RemovePendingOutputNow;
using skarvel::testing::Names;
using skarvel::testing::ReadFile;
using skarvel::testing::WriteFile;

// Writes `text` into a pending output as its writer would.
void Fill(const OutputFile& file, const std::string& text) {
    if (file.stream() != nullptr) {
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file.stream()), text.size());
    } else {
        WriteFile(file.writerPath(), text);
    }
}

class OutputFileTest : public ::testing::TestWithParam<OutputFile::Kind> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() / ("skarvel-output-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        target_ = dir_ / "out.csv";
    }
    void TearDown() override {
#ifdef _WIN32
        SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        fs::remove_all(dir_);
    }
    std::string Target() const {
        return target_.string();
    }

    fs::path dir_;
    fs::path target_;
};

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileTest,
                         ::testing::Values(OutputFile::Kind::Stream, OutputFile::Kind::Named),
                         [](const auto& info) {
                             return info.param == OutputFile::Kind::Stream ? "Stream" : "Named";
                         });

// A name already in the folder is never opened, whatever it is (a file, a
// folder, a link to someone else's file): the next name is tried.
TEST_P(OutputFileTest, NamesAlreadyTakenAreSkippedAndLeftAlone) {
    const fs::path victim = dir_ / "victim.txt";
    WriteFile(victim, "someone else's file");
    WriteFile(Target() + ".file.tmp", "precious");
    fs::create_directory(Target() + ".folder.tmp");
    WriteFile(Target() + ".folder.tmp/out.csv", "precious too");
    std::vector<std::string> names = {"file", "folder"};
#ifndef _WIN32
    fs::create_symlink(victim, Target() + ".link.tmp");
    fs::create_symlink(dir_ / "nowhere", Target() + ".dangling.tmp");
    names.insert(names.end(), {"link", "dangling"});
#endif
    names.emplace_back("fresh");
    std::size_t next = 0;
    {
        OutputFile file(Target(), GetParam(), [&] { return names.at(next++); });
        EXPECT_EQ(next, names.size());
        EXPECT_EQ(file.writerPath(), GetParam() == OutputFile::Kind::Stream
                                         ? Target() + ".fresh.tmp"
                                         : Target() + ".fresh.tmp/out.csv");
        Fill(file, "new output");
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target_), "new output");
    EXPECT_EQ(ReadFile(victim), "someone else's file");
    EXPECT_EQ(ReadFile(Target() + ".file.tmp"), "precious");
    EXPECT_EQ(ReadFile(Target() + ".folder.tmp/out.csv"), "precious too");
    EXPECT_FALSE(fs::exists(Target() + ".fresh.tmp"));
#ifndef _WIN32
    EXPECT_EQ(fs::read_symlink(Target() + ".dangling.tmp"), dir_ / "nowhere");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
#endif
}

TEST_P(OutputFileTest, RandomNamesDifferAndGiveUpOnlyAfterManyClashes) {
    {
        OutputFile first(Target(), GetParam());
        OutputFile second(Target(), GetParam());
        EXPECT_NE(first.writerPath(), second.writerPath());
    }
    EXPECT_EQ(Names(dir_), std::vector<std::string>{});
    WriteFile(Target() + ".same.tmp", "taken");
    try {
        OutputFile file(Target(), GetParam(), [] { return std::string("same"); });
        ADD_FAILURE() << "a name that is always taken was accepted";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write '" + Target() + "': "),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadFile(Target() + ".same.tmp"), "taken");
}

// An output that is not committed leaves nothing, and the earlier file stays.
TEST_P(OutputFileTest, AnAbandonedOutputLeavesNoFileAndTheOldOneUntouched) {
    WriteFile(target_, "old output");
    {
        OutputFile file(Target(), GetParam());
        Fill(file, "half a new output");
    }
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.csv"});
    EXPECT_EQ(ReadFile(target_), "old output");
}

// What the signal and console handlers run: the pending file goes at once,
// while its writer still has it open, and the folder with it.
TEST_P(OutputFileTest, TheInterruptRoutineRemovesThePendingFileWhileItIsOpen) {
    WriteFile(target_, "old output");
    {
        OutputFile file(Target(), GetParam());
        Fill(file, "half a new output");
        if (file.stream() != nullptr) {
            ASSERT_EQ(std::fflush(file.stream()), 0);
        }
        ASSERT_TRUE(fs::exists(file.writerPath()));
        EXPECT_TRUE(RemovePendingOutputNow());
#ifdef _WIN32
        // Windows deletes a file that is still open when its last handle
        // closes, here when the process ends; wine lets it be opened till then.
        const bool open = file.stream() != nullptr;
#else
        const bool open = false;
#endif
        if (!open) {
            EXPECT_FALSE(fs::exists(file.writerPath()));
        }
        if (GetParam() == OutputFile::Kind::Named) {
            EXPECT_FALSE(fs::exists(fs::path(file.writerPath()).parent_path()));
        }
    }
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.csv"});
    EXPECT_EQ(ReadFile(target_), "old output");
    EXPECT_TRUE(RemovePendingOutputNow()); // nothing pending: nothing to do
}

TEST_P(OutputFileTest, TargetsThatAreNotRegularFilesAreRefused) {
    fs::create_directory(target_);
    EXPECT_THROW(OutputFile(Target(), GetParam()), IoError);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.csv"});
}

#ifdef _WIN32
// Hidden, system and not-indexed come over to the new file; a read-only file is
// refused before anything is written, as Windows refuses to replace it.
TEST_P(OutputFileTest, AReplacedFileKeepsItsAttributesAndReadOnlyIsRefused) {
    WriteFile(target_, "old output");
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(SetFileAttributesW(target_.c_str(), kept));
    {
        OutputFile file(Target(), GetParam());
        Fill(file, "new output");
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target_), "new output");
    const DWORD after = GetFileAttributesW(target_.c_str());
    EXPECT_EQ(after & (kept | FILE_ATTRIBUTE_READONLY), kept) << std::hex << after;

    ASSERT_TRUE(SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        OutputFile file(Target(), GetParam());
        ADD_FAILURE() << "a read-only file was about to be replaced";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), ("cannot write '" + Target() +
                                "': it is read-only; clear its read-only attribute or name "
                                "another file")
                                   .c_str());
    }
    EXPECT_EQ(ReadFile(target_), "new output");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.csv"});
}
#else
struct ModeCase {
    const char* name;
    bool exists;
    mode_t before; // the existing file's mode, or the umask for a new one
    mode_t after;
};

// A replaced file keeps its mode, read-only included (the folder is the
// user's); a new one gets the usual mode from the umask.
TEST_P(OutputFileTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    const ModeCase cases[] = {
        {"private", true, 0600, 0600},        {"group", true, 0640, 0640},
        {"read-only", true, 0444, 0444},      {"executable", true, 0755, 0755},
        {"new, umask 022", false, 022, 0644}, {"new, umask 077", false, 077, 0600},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target_);
        const mode_t oldMask = umask(c.exists ? 022 : c.before);
        if (c.exists) {
            WriteFile(target_, "old output");
            ASSERT_EQ(chmod(target_.c_str(), c.before), 0);
        }
        {
            OutputFile file(Target(), GetParam());
            Fill(file, "new output");
            file.Commit();
        }
        umask(oldMask);
        struct stat info {};
        ASSERT_EQ(stat(target_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << (info.st_mode & 07777);
        EXPECT_EQ(ReadFile(target_), "new output");
        EXPECT_EQ(Names(dir_), std::vector<std::string>{"out.csv"});
    }
}
#endif

// One file, however its name is spelled; another file is another identity.
TEST(FileIdentityTest, OneFileHasOneIdentityWhateverItsName) {
    const fs::path dir = fs::temp_directory_path() / "skarvel-identity";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    WriteFile(dir / "Bom.csv", "L,D,dp,Ph,Fa0\n");
    WriteFile(dir / "other.csv", "L,D,dp,Ph,Fa0\n");
    const std::string base = (dir / "Bom.csv").string();
    const std::optional<FileIdentity> identity = IdentityOfPath(base);
    ASSERT_TRUE(identity.has_value());

    std::vector<std::string> same = {
        (dir / "." / "Bom.csv").string(),
        (dir / "sub" / ".." / "Bom.csv").string(),
    };
#ifdef _WIN32
    std::string backslashes = base;
    std::replace(backslashes.begin(), backslashes.end(), '/', '\\');
    std::string slashes = base;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    std::string upper = base;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    same.insert(same.end(), {backslashes, slashes, upper});
#else
    fs::create_symlink(dir / "Bom.csv", dir / "symlink.csv");
    fs::create_symlink(dir / "symlink.csv", dir / "sub" / "chain.csv");
    fs::create_hard_link(dir / "Bom.csv", dir / "hardlink.csv");
    same.insert(same.end(), {(dir / "symlink.csv").string(), (dir / "sub" / "chain.csv").string(),
                             (dir / "hardlink.csv").string()});
#endif
    for (const std::string& name : same) {
        EXPECT_EQ(IdentityOfPath(name), identity) << name;
    }
    std::FILE* stream = std::fopen(base.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(IdentityOfStream(stream), identity);
    std::fclose(stream);

    EXPECT_NE(IdentityOfPath((dir / "other.csv").string()), identity);
    EXPECT_EQ(IdentityOfPath((dir / "missing.csv").string()), std::nullopt);
    fs::remove_all(dir);
}

TEST(OtherOutputNameTest, PutsCheckedBeforeTheEnding) {
    const std::pair<const char*, const char*> cases[] = {
        {"bom.xlsx", "bom-checked.xlsx"},
        {"./bom.csv", "./bom-checked.csv"},
        {"../v1.2/bom.final.CSV", "../v1.2/bom.final-checked.CSV"},
        {"v1.2/bom", "v1.2/bom-checked"},
        {".csv", "-checked.csv"},
    };
    for (const auto& [name, other] : cases) {
        EXPECT_EQ(OtherOutputName(name), other) << name;
    }
}

} // namespace
