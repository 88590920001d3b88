// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include "cli/platform.h"
#include "cli/text_decoding.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace skarvel::cli {

namespace {

// Names tried before giving up: each has 62 random bits, so a second clash
// means something is wrong with the folder rather than bad luck.
constexpr int kNameAttempts = 100;

[[noreturn]] void ThrowCannotWrite(const std::string& target, int error) {
    throw IoError("cannot write '" + target + "': " + std::strerror(error));
}

std::string RandomName() {
    static constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::string name;
    for (int i = 0; i < 12; ++i) {
        name += kLetters[device() % kLetters.size()];
    }
    return name;
}

// The name's last component: what follows the last slash (or, on Windows,
// backslash or drive colon).
std::size_t BaseStart(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\:");
#else
    const std::size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? 0 : slash + 1;
}

// The temporary files and folders of the outputs being written, for the
// signal and console handlers. They are set and cleared only with the handled
// signals blocked (POSIX) or under the lock (Windows), so a handler never sees
// a name that is half set or a file that is not ours.
struct Pending {
    const char* file = nullptr;
    const char* folder = nullptr; // Kind::Named, else null
};
std::array<Pending, 4> pendingOutputs;

bool RemoveOne(const Pending& output) noexcept;

bool Register(const Pending& output) noexcept {
    for (Pending& slot : pendingOutputs) {
        if (slot.file == nullptr) {
            slot = output;
            return true;
        }
    }
    return false;
}

void Unregister(const char* file) noexcept {
    for (Pending& slot : pendingOutputs) {
        if (slot.file == file) {
            slot = {};
        }
    }
}

bool RemovePendingLocked() noexcept {
    bool gone = true;
    for (const Pending& slot : pendingOutputs) {
        if (slot.file != nullptr) {
            gone = RemoveOne(slot) && gone;
        }
    }
    return gone;
}

#ifdef _WIN32

CRITICAL_SECTION& PendingLock() {
    // Initialised where it lives: a critical section must not be copied.
    static CRITICAL_SECTION lock;
    static const bool initialised = (InitializeCriticalSection(&lock), true);
    static_cast<void>(initialised);
    return lock;
}

// Set when a console event came while the pending file could not be removed
// (the library had it open); the main thread ends the process at its next
// step.
volatile LONG interrupted = 0;

class Guard {
public:
    Guard() { EnterCriticalSection(&PendingLock()); }
    ~Guard() { LeaveCriticalSection(&PendingLock()); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    default:
        return EIO;
    }
}

bool Gone(BOOL removed) {
    const DWORD error = GetLastError();
    return removed || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool RemoveOne(const Pending& output) noexcept {
    // The stream's file is shared for deletion: it goes now, or when the
    // process's last handle to it closes.
    bool gone = Gone(DeleteFileW(Wide(output.file).c_str()));
    if (output.folder != nullptr) {
        gone = Gone(RemoveDirectoryW(Wide(output.folder).c_str())) && gone;
    }
    return gone;
}

BOOL WINAPI OnConsoleEvent(DWORD /*event*/) {
    EnterCriticalSection(&PendingLock());
    if (RemovePendingLocked()) {
        // Nothing left behind: the process ends with the status Windows
        // gives on Ctrl+C. The lock stays taken, so no new temporary file is
        // made meanwhile; TerminateProcess, unlike ExitProcess, runs no code
        // of the libraries that might wait for a lock the main thread holds.
        TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    }
    // The library is writing the file and holds it open; the main thread
    // removes it when it returns and then ends the process.
    InterlockedExchange(&interrupted, 1);
    LeaveCriticalSection(&PendingLock());
    Sleep(INFINITE);
    return TRUE;
}

void ExitIfInterrupted() noexcept {
    if (InterlockedCompareExchange(&interrupted, 0, 0) != 0) {
        EnterCriticalSection(&PendingLock());
        RemovePendingLocked();
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
}

void InstallHandlers() {
    static const bool installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    static_cast<void>(installed);
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

#else

constexpr std::array kHandledSignals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                        SIGPIPE, SIGXFSZ, SIGALRM};

sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kHandledSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// The handled signals are held back for its lifetime.
class Guard {
public:
    Guard() {
        const sigset_t set = HandledSignals();
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~Guard() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    sigset_t old_{};
};

bool Gone(int result) {
    return result == 0 || errno == ENOENT;
}

// Async-signal-safe: unlink and rmdir of names prepared in advance.
bool RemoveOne(const Pending& output) noexcept {
    const int saved = errno;
    bool gone = Gone(unlink(output.file));
    if (output.folder != nullptr) {
        gone = Gone(rmdir(output.folder)) && gone;
    }
    errno = saved;
    return gone;
}

extern "C" void OnTerminatingSignal(int signal) {
    RemovePendingLocked();
    // Die of the same signal, so the shell sees it (130 for SIGINT): the
    // default action takes over and the signal, held back while this handler
    // runs, is delivered as it returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallHandlers() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = OnTerminatingSignal;
        action.sa_mask = HandledSignals();
        for (const int signal : kHandledSignals) {
            struct sigaction old {};
            // A signal the caller ignores (nohup, a background job) stays ignored.
            if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
                sigaction(signal, &action, nullptr);
            }
        }
        return true;
    }();
    static_cast<void>(installed);
}

#endif

} // namespace

bool RemovePendingOutputNow() noexcept {
    const Guard guard;
    return RemovePendingLocked();
}

std::string OtherOutputName(const std::string& path) {
    const std::size_t base = BaseStart(path);
    const std::size_t dot = path.rfind('.');
    const std::size_t at = dot == std::string::npos || dot < base ? path.size() : dot;
    return path.substr(0, at) + "-checked" + path.substr(at);
}

#ifdef _WIN32

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    const HANDLE handle =
        CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
    CloseHandle(handle);
    return identity;
}

std::optional<FileIdentity> IdentityOfStream(std::FILE* stream) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

OutputFile::OutputFile(std::string target, Kind kind, NameSource names)
    : target_(std::move(target)), kind_(kind) {
    if (!names) {
        names = RandomName;
    }
    const DWORD attributes = GetFileAttributesW(Wide(target_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
            throw IoError("cannot write '" + target_ + "': it is not a regular file");
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            throw IoError("cannot write '" + target_ +
                          "': it is read-only; clear its read-only attribute or name another file");
        }
        attributes_ = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    }
    InstallHandlers();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = target_ + "." + names() + ".tmp";
        const Guard guard;
        if (kind_ == Kind::Named) {
            if (CreateDirectoryW(Wide(name).c_str(), nullptr)) {
                folder_ = std::move(name);
                writerPath_ = folder_ + "/" + target_.substr(BaseStart(target_));
                if (!Register({writerPath_.c_str(), folder_.c_str()})) {
                    Discard();
                    ThrowCannotWrite(target_, EMFILE);
                }
                return;
            }
        } else {
            const HANDLE handle =
                CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
                stream_ = fd == -1 ? nullptr : _fdopen(fd, "wb");
                writerPath_ = std::move(name);
                if (stream_ == nullptr) {
                    if (fd == -1) {
                        CloseHandle(handle);
                    } else {
                        _close(fd);
                    }
                }
                if (stream_ == nullptr || !Register({writerPath_.c_str(), nullptr})) {
                    Discard();
                    ThrowCannotWrite(target_, stream_ == nullptr ? ENOMEM : EMFILE);
                }
                return;
            }
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            ThrowCannotWrite(target_, ErrnoOf(error));
        }
    }
    ThrowCannotWrite(target_, EEXIST);
}

void OutputFile::Commit() {
    const auto fail = [this](int error) {
        Discard();
        ThrowCannotWrite(target_, error);
    };
    if (stream_ != nullptr) {
        if (std::fflush(stream_) != 0) {
            fail(errno);
        }
        if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_))))) {
            fail(ErrnoOf(GetLastError()));
        }
        if (std::fclose(std::exchange(stream_, nullptr)) != 0) {
            fail(errno);
        }
    } else {
        const HANDLE handle = CreateFileW(Wide(writerPath_).c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            fail(ErrnoOf(GetLastError()));
        }
        const bool flushed = FlushFileBuffers(handle) != 0;
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (!flushed) {
            fail(ErrnoOf(error));
        }
    }
    ExitIfInterrupted();
    if (attributes_ != 0 && !SetFileAttributesW(Wide(writerPath_).c_str(), attributes_)) {
        fail(ErrnoOf(GetLastError()));
    }
    {
        const Guard guard;
        if (!MoveFileExW(Wide(writerPath_).c_str(), Wide(target_).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            fail(ErrnoOf(GetLastError()));
        }
        committed_ = true;
        if (!folder_.empty()) {
            RemoveDirectoryW(Wide(folder_).c_str());
        }
        Unregister(writerPath_.c_str());
    }
}

void OutputFile::Discard() noexcept {
    if (stream_ != nullptr) {
        std::fclose(std::exchange(stream_, nullptr));
    }
    {
        const Guard guard;
        RemoveOne({writerPath_.c_str(), folder_.empty() ? nullptr : folder_.c_str()});
        Unregister(writerPath_.c_str());
    }
    ExitIfInterrupted();
}

#else

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileIdentity> IdentityOfStream(std::FILE* stream) {
    struct stat info {};
    if (fstat(fileno(stream), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

OutputFile::OutputFile(std::string target, Kind kind, NameSource names)
    : target_(std::move(target)), kind_(kind) {
    if (!names) {
        names = RandomName;
    }
    struct stat info {};
    if (stat(target_.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            throw IoError("cannot write '" + target_ + "': it is not a regular file");
        }
        mode_ = info.st_mode & 07777;
        owner_ = info.st_uid;
        group_ = info.st_gid;
    }
    InstallHandlers();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = target_ + "." + names() + ".tmp";
        const Guard guard;
        if (kind_ == Kind::Named) {
            if (mkdir(name.c_str(), 0700) == 0) {
                folder_ = std::move(name);
                writerPath_ = folder_ + "/" + target_.substr(BaseStart(target_));
                if (!Register({writerPath_.c_str(), folder_.c_str()})) {
                    Discard();
                    ThrowCannotWrite(target_, EMFILE);
                }
                return;
            }
        } else {
            // A new file gets the umask's mode as it is made, as it would
            // without a temporary name. One that replaces a file is private
            // while it is written and takes that file's mode at the end.
            const mode_t mode = mode_ ? S_IRUSR | S_IWUSR : 0666;
            const int fd =
                open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) {
                writerPath_ = std::move(name);
                stream_ = fdopen(fd, "wb");
                const int error = stream_ == nullptr ? errno : EMFILE;
                if (stream_ == nullptr) {
                    close(fd);
                }
                if (stream_ == nullptr || !Register({writerPath_.c_str(), nullptr})) {
                    Discard();
                    ThrowCannotWrite(target_, error);
                }
                return;
            }
        }
        if (errno != EEXIST) {
            ThrowCannotWrite(target_, errno);
        }
    }
    ThrowCannotWrite(target_, EEXIST);
}

void OutputFile::Commit() {
    const auto fail = [this](int error) {
        Discard();
        ThrowCannotWrite(target_, error);
    };
    int fd = -1;
    if (stream_ != nullptr) {
        if (std::fflush(stream_) != 0) {
            fail(errno);
        }
        fd = fileno(stream_);
    } else {
        fd = open(writerPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            fail(errno);
        }
    }
    // The replaced file's owner, where the user may give it (root, or a
    // group the user is in), and its mode.
    if (owner_ && (*owner_ != geteuid() || *group_ != getegid())) {
        static_cast<void>(fchown(fd, *owner_, *group_));
    }
    int error =
        fsync(fd) == 0 && (!mode_ || fchmod(fd, static_cast<mode_t>(*mode_)) == 0) ? 0 : errno;
    if (stream_ != nullptr) {
        if (std::fclose(std::exchange(stream_, nullptr)) != 0 && error == 0) {
            error = errno;
        }
    } else {
        close(fd);
    }
    if (error != 0) {
        fail(error);
    }
    {
        const Guard guard;
        if (std::rename(writerPath_.c_str(), target_.c_str()) != 0) {
            error = errno;
        } else {
            committed_ = true;
            if (!folder_.empty()) {
                rmdir(folder_.c_str());
            }
            Unregister(writerPath_.c_str());
        }
    }
    if (error != 0) {
        fail(error);
    }
    // The rename itself is on disk once the folder is.
    const std::size_t base = BaseStart(target_);
    const std::string folder = base == 0 ? "." : target_.substr(0, base);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
}

void OutputFile::Discard() noexcept {
    if (stream_ != nullptr) {
        std::fclose(std::exchange(stream_, nullptr));
    }
    const Guard guard;
    RemoveOne({writerPath_.c_str(), folder_.empty() ? nullptr : folder_.c_str()});
    Unregister(writerPath_.c_str());
}

#endif

OutputFile::~OutputFile() {
    if (!committed_) {
        Discard();
    }
}

} // namespace skarvel::cli
