// SPDX-License-Identifier: MIT
// The --output file: written under a temporary name beside the target and
// renamed over it only once complete, so that nothing a user already has is
// damaged on the way.
//
// - The temporary file is created exclusively (O_EXCL, CREATE_NEW) under a
//   name nobody can guess, so a link planted in a shared folder is never
//   followed; a name already taken is never reused.
// - A writer that opens the file itself by name (libxlsxwriter) gets a path
//   inside a private folder made the same way, where nobody else can put
//   anything.
// - Before the rename the data are flushed to disk, and the replaced file's
//   permission bits (POSIX) or attributes (Windows: hidden, system, not
//   indexed) are given to the new one; a new file gets the usual mode from
//   the umask. Windows refuses to replace a read-only file, and so does this.
// - A run ended by a signal (SIGINT, SIGTERM, SIGHUP ...) or a console event
//   (Ctrl+C, Ctrl+Break, closing the window) removes the temporary file
//   first, then dies of the same cause, as the shell expects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace skarvel::cli {

// Which file a name or an open stream refers to, whatever the spelling:
// st_dev and st_ino on POSIX, the volume serial number and file index on
// Windows. Links (symbolic and hard) to one file have one identity.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (following symbolic links), or none
// when there is no such file or it cannot be looked at.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// The identity of the file open on `stream`, or none (a pipe or console
// counts as a file of its own, never the same as a named file on Windows).
std::optional<FileIdentity> IdentityOfStream(std::FILE* stream);

// A name that `-o` could take instead of `path` without touching it: the same
// folder and ending, "-checked" before the ending ("bom.xlsx" gives
// "bom-checked.xlsx").
std::string OtherOutputName(const std::string& path);

class OutputFile {
public:
    enum class Kind {
        Stream, // the program writes the file through stream()
        Named,  // a library creates the file at writerPath() itself
    };
    // Random text for temporary names; replaceable so that tests can hand out
    // names that are already taken.
    using NameSource = std::function<std::string()>;

    // Prepares the temporary file for `target` (UTF-8). Throws IoError
    // naming `target` when it cannot be made, when `target` exists and is
    // not a regular file, or (Windows) when it is read-only.
    OutputFile(std::string target, Kind kind, NameSource names = {});
    // Removes the temporary file unless Commit succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The open temporary file (Kind::Stream), binary mode.
    std::FILE* stream() const noexcept { return stream_; }
    // Where the file is written: the temporary file (Kind::Stream) or the
    // path in the private folder the library is to create (Kind::Named).
    const std::string& writerPath() const noexcept { return writerPath_; }

    // Flushes the complete file to disk, gives it the mode or attributes it
    // is to have and renames it over the target. Throws IoError naming the
    // target; the temporary file is removed then.
    void Commit();

private:
    void Discard() noexcept;

    std::string target_;
    Kind kind_;
    std::string folder_;     // the private folder (Kind::Named), else empty
    std::string writerPath_; // the temporary file
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
    // What the new file is to keep of the one it replaces.
#ifdef _WIN32
    std::uint32_t attributes_ = 0;
#else
    // The replaced file's permission bits and owner; none for a new file,
    // which is made with the umask's mode.
    std::optional<std::uint32_t> mode_, owner_, group_;
#endif
};

// Whatever the console or signal handlers of OutputFile would do for a run
// interrupted now: removes the temporary file (and folder) of a pending
// output. Returns whether it is all gone. For tests; the handlers call the
// same routine.
bool RemovePendingOutputNow() noexcept;

} // namespace skarvel::cli
