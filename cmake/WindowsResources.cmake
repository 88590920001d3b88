# SPDX-License-Identifier: MIT
# skarvel_windows_resources(<target> <description>)
#
# Gives a Windows program its resources: the main icon and the version
# information that Explorer's properties, the installer and the uninstall
# entry show. One resource script, resources/skarvel.rc.in, serves every
# program, configured with the program's file name and description; the
# company and copyright are the copyright line of LICENSE.

file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" _skarvel_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT _skarvel_copyright MATCHES "^Copyright \\([cC]\\) [0-9]+ (.+)$")
    message(FATAL_ERROR "LICENSE has no line 'Copyright (c) <year> <holder>'")
endif()
set(SKARVEL_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
set(SKARVEL_COPYRIGHT "${_skarvel_copyright}")
set(SKARVEL_ICON_PATH "${PROJECT_SOURCE_DIR}/resources/skarvel.ico")
if(WIN32)
    enable_language(RC)
endif()

# Writes the resource script of a program called <name> (its file name without
# ".exe") to <output>; the window's tests compile the window's own.
function(skarvel_configure_windows_resources name description output)
    set(SKARVEL_RC_NAME "${name}")
    set(SKARVEL_RC_DESCRIPTION "${description}")
    configure_file("${PROJECT_SOURCE_DIR}/resources/skarvel.rc.in" "${output}" @ONLY)
endfunction()

function(skarvel_windows_resources target description)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name "${target}")
    endif()
    set(script "${PROJECT_BINARY_DIR}/windows_resources/${name}.rc")
    skarvel_configure_windows_resources("${name}" "${description}" "${script}")
    target_sources(${target} PRIVATE "${script}")
    # The resource compiler reports no dependencies: a redrawn icon must
    # still be compiled in again.
    set_source_files_properties("${script}" PROPERTIES OBJECT_DEPENDS "${SKARVEL_ICON_PATH}")
endfunction()
