# SPDX-License-Identifier: MIT
# Every source, build and script file of the project names its licence in an
# SPDX line near its top (within its first three lines, so that a shebang or a
# file-format header can come first). Run with -DSOURCE_DIR=<top of the tree>.

# Links are not followed: the wine prefixes inside the Windows build trees
# link to the machine's root folder.
cmake_policy(SET CMP0009 NEW)

file(GLOB_RECURSE candidates LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cmake"
    "${SOURCE_DIR}/*CMakeLists.txt" "${SOURCE_DIR}/*.sh" "${SOURCE_DIR}/*.rc.in" "${SOURCE_DIR}/.ci/run")
set(missing)
set(count 0)
foreach(file IN LISTS candidates)
    # Build trees and dependencies fetched or unpacked into the tree are not ours.
    if(file MATCHES "^(build[^/]*|dist|out|_deps)/" OR file MATCHES "/_deps/")
        continue()
    endif()
    math(EXPR count "${count} + 1")
    file(STRINGS "${SOURCE_DIR}/${file}" head LIMIT_COUNT 3)
    if(NOT head MATCHES "SPDX-License-Identifier: MIT")
        list(APPEND missing "${file}")
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n  " listed)
    message(FATAL_ERROR "These files lack an 'SPDX-License-Identifier: MIT' line at their top:\n  ${listed}")
endif()
message(STATUS "${count} files name their licence")
