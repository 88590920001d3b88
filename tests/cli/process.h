// SPDX-License-Identifier: MIT
// Runs a program the way a shell would, for the tests that drive the real
// skarvel-calc binary.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace skarvel::testing {

struct ProcessResult {
    int exitStatus = -1; // the exit status, or 128 + signal number when killed
    std::string out;     // everything written to standard output
    std::string err;     // everything written to standard error
};

// Runs `argv[0]` with the arguments `argv`, standard input read from
// `stdinPath` (/dev/null when empty), in the current environment with the
// variables in `environment` set (a variable named with an empty value is
// removed). Blocks until the program ends.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinPath,
                         const std::vector<std::pair<std::string, std::string>>& environment);

} // namespace skarvel::testing
