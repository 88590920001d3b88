# SPDX-License-Identifier: MIT
# Instrumented builds.
#
#   SKARVEL_SANITIZE=ON   every target (libraries, programs, tests) is built with
#                         AddressSanitizer and UndefinedBehaviorSanitizer; any
#                         report ends the process with a failure, so one finding
#                         fails its test.
#   SKARVEL_FUZZ=ON       (clang only) additionally adds the coverage
#                         instrumentation libFuzzer steers by, so the fuzz
#                         targets under fuzz/ see into the libraries they drive.
#
# Both are meant for their own build directory (build-asan, build-fuzz): the
# flags apply to everything configured after this file is included.

option(SKARVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SKARVEL_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(SKARVEL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SKARVEL_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}; "
                        "configure with CC=clang-14 CXX=clang++-14")
endif()

if(SKARVEL_SANITIZE OR SKARVEL_FUZZ)
    # float-cast-overflow is not part of GCC's "undefined" group: an
    # out-of-range conversion of an extended value to an integer is exactly the
    # kind of silent wrong answer the rounding code must never produce.
    set(_skarvel_sanitizers "address,undefined,float-cast-overflow")
    add_compile_options(
        "-fsanitize=${_skarvel_sanitizers}"
        -fno-sanitize-recover=all
        -fno-omit-frame-pointer
        -g)
    add_link_options("-fsanitize=${_skarvel_sanitizers}" -fno-sanitize-recover=all)
    if(SKARVEL_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
    unset(_skarvel_sanitizers)

    # Every ctest run in this build directory gets the same runtime options:
    # stop at the first report with a non-zero exit, and read the committed
    # leak suppressions (only for leaks inside system libraries). Options the
    # caller already set come last and so win.
    set(SKARVEL_SANITIZER_DIR "${CMAKE_CURRENT_LIST_DIR}/../sanitizers")
    cmake_path(NORMAL_PATH SKARVEL_SANITIZER_DIR)
    file(CONFIGURE
        OUTPUT "${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake"
        CONTENT [=[
set(ENV{ASAN_OPTIONS} "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:$ENV{ASAN_OPTIONS}")
set(ENV{UBSAN_OPTIONS} "halt_on_error=1:print_stacktrace=1:$ENV{UBSAN_OPTIONS}")
set(ENV{LSAN_OPTIONS} "suppressions=@SKARVEL_SANITIZER_DIR@/lsan.supp:print_suppressions=0:$ENV{LSAN_OPTIONS}")
]=]
        @ONLY)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES
        "${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake")
endif()
