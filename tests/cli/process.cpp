// SPDX-License-Identifier: MIT
#include "process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Starts a child with posix_spawn, waits for it to end, then collects its exit status and output.
// The child's output goes to temporary files instead of pipes, so it cannot stall on a full pipe
// while the parent sits in waitpid. Arguments and environment are first built as owned strings,
// then exposed as the null-terminated pointer arrays that the spawn call takes. The files are read
// after the wait and removed when RunProcess returns or throws.
extern char** environ;

namespace skarvel::testing {

namespace {

// A temporary file that is removed when it goes out of scope.
class TempFile {
public:
    TempFile() {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/skarvel-cli-test-XXXXXX";
        // mkstemp creates the file and overwrites the six X's in place, so the pattern must be a
        // writable string. The descriptor is closed at once because the child reopens the file by
        // its path.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
        }
        ::close(fd);
        path_ = pattern;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { ::unlink(path_.c_str()); }

    const std::string& path() const { return path_; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

// Inherited entries whose name is overridden are dropped first, then overrides with a value are
// appended. With LANG=de inherited, {"LANG", "C"} leaves only LANG=C and {"LANG", ""} leaves no
// LANG.
std::vector<std::string>
BuildEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> env;
    for (char** var = environ; *var != nullptr; ++var) {
        const std::string entry(*var);
        const std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const auto& [key, value] : overrides) {
            overridden = overridden || key == name;
        }
        if (!overridden) {
            env.push_back(entry);
        }
    }
    for (const auto& [key, value] : overrides) {
        if (!value.empty()) {
            std::string entry = key;
            entry += '=';
            entry += value;
            env.push_back(std::move(entry));
        }
    }
    return env;
}

// The pointers refer to the strings' own buffers, so the vector passed in must outlive the result
// and stay unmodified while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinPath,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    TempFile out;
    TempFile err;
    std::vector<std::string> args = argv;
    std::vector<std::string> env = BuildEnvironment(environment);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string input = stdinPath.empty() ? "/dev/null" : stdinPath;
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    // No O_CREAT is needed, since the TempFile constructor has already created both files.
    posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);

    pid_t pid = 0;
    // `argv` needs at least one element. Its first is used as the path itself, because
    // posix_spawn, unlike posix_spawnp, does not search PATH.
    const int spawnError =
        ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (spawnError != 0) {
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawnError));
    }
    int status = 0;
    // A signal handled by the parent can interrupt the wait; only that case is retried.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));
        }
    }

    ProcessResult result;
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // For example, a child killed by signal 9 yields 137.
        result.exitStatus = 128 + WTERMSIG(status);
    }
    result.out = out.Read();
    result.err = err.Read();
    return result;
}

} // namespace skarvel::testing
