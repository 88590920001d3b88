# SPDX-License-Identifier: MIT
# The manual page of skarvel-calc must describe the program that is built:
# the same options as its --help, the same version, and clean roff.
#
#   cmake -DPROGRAM=<skarvel-calc> -DMAN_PAGE=<skarvel-calc.1> -DGROFF=<groff>
#         -P check_man_page.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT GROFF)
    message(FATAL_ERROR "groff, which checks the manual page's roff, is not installed: "
                        "install Debian's groff-base (scripts/install-deps.sh)")
endif()

execute_process(COMMAND "${PROGRAM}" --help
                RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "skarvel-calc --help failed (${status}):\n${help}")
endif()
execute_process(COMMAND "${PROGRAM}" --version
                RESULT_VARIABLE status OUTPUT_VARIABLE version ERROR_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^skarvel-calc ([0-9.]+)\n$")
    message(FATAL_ERROR "skarvel-calc --version gave (${status}): ${version}")
endif()
set(program_version "${CMAKE_MATCH_1}")

# Options of --help: the first words of the lines in its "Options:" block,
# such as "  -h,--help   Print ...".
set(help_options)
string(REGEX REPLACE "^.*\nOptions:\n" "" options_block "${help}")
string(REGEX REPLACE "\n\n.*$" "" options_block "${options_block}")
string(REPLACE "\n" ";" option_lines "${options_block}")
foreach(line IN LISTS option_lines)
    if(line MATCHES "^ +(-[^ ]+)")
        string(REPLACE "," ";" names "${CMAKE_MATCH_1}")
        list(APPEND help_options ${names})
    endif()
endforeach()

# Options of the manual page: the tags (the line after each .TP) of its
# OPTIONS section, such as ".BR \-h \", \" \-\-help".
file(READ "${MAN_PAGE}" man)
if(NOT man MATCHES "\n\\.SH OPTIONS\n(.*)")
    message(FATAL_ERROR "${MAN_PAGE} has no OPTIONS section")
endif()
string(REGEX REPLACE "\n\\.SH .*$" "" section "${CMAKE_MATCH_1}")
set(man_options)
string(REGEX MATCHALL "\\.TP\n[^\n]*" tags "${section}")
foreach(tag IN LISTS tags)
    string(REPLACE "\\-" "-" tag "${tag}")
    string(REGEX MATCHALL "--?[a-z][a-z0-9-]*" names "${tag}")
    list(APPEND man_options ${names})
endforeach()

set(problems)
if(NOT help_options)
    string(APPEND problems "  no options found in --help:\n${help}\n")
endif()
foreach(option IN LISTS help_options)
    if(NOT option IN_LIST man_options)
        string(APPEND problems "  ${option} is in --help but not in the manual page\n")
    endif()
endforeach()
foreach(option IN LISTS man_options)
    if(NOT option IN_LIST help_options)
        string(APPEND problems "  ${option} is in the manual page but not in --help\n")
    endif()
endforeach()

if(NOT man MATCHES "\n\\.TH SKARVEL-CALC 1 \"[^\"]*\" \"Skarvel ([0-9.]+)\"")
    string(APPEND problems "  the .TH line does not name the Skarvel version\n")
elseif(NOT CMAKE_MATCH_1 STREQUAL program_version)
    string(APPEND problems
           "  the manual page is for version ${CMAKE_MATCH_1}, the program is ${program_version}\n")
endif()

execute_process(COMMAND "${GROFF}" -man -ww -z "${MAN_PAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE warnings ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    string(APPEND problems "  groff reports (${status}):\n${warnings}\n")
endif()

if(problems)
    message(FATAL_ERROR "${MAN_PAGE} does not match skarvel-calc:\n${problems}")
endif()
message(STATUS "Manual page matches skarvel-calc ${program_version}: ${help_options}")
