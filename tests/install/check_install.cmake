# SPDX-License-Identifier: MIT
# Installs the build tree into an empty staging prefix and checks that exactly
# the files a user needs arrive there, in the places desktops look for them.
#
#   cmake -DBUILD_DIR=<build> -DSTAGE=<dir> -DWITH_WINDOW=ON|OFF
#         -DAPPSTREAM_ID=<id> -P check_install.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR STAGE WITH_WINDOW APPSTREAM_ID)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

set(icon_sizes 16 22 24 32 48 64 128 256)
# Debian's documents go into the folder of the package: skarvel, or
# skarvel-calc for the command-line tool alone.
set(package skarvel-calc)
if(WITH_WINDOW)
    set(package skarvel)
endif()
set(expected
    bin/skarvel-calc
    share/doc/${package}/changelog.gz
    share/doc/${package}/copyright
    share/man/man1/skarvel-calc.1.gz)
if(WITH_WINDOW)
    list(APPEND expected
        bin/skarvel
        share/man/man1/skarvel.1.gz
        share/applications/skarvel.desktop
        share/metainfo/${APPSTREAM_ID}.metainfo.xml)
    foreach(size IN LISTS icon_sizes)
        list(APPEND expected share/icons/hicolor/${size}x${size}/apps/skarvel.png)
    endforeach()
endif()
list(SORT expected)

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT installed)

set(problems)
foreach(file IN LISTS expected)
    if(NOT file IN_LIST installed)
        string(APPEND problems "  missing: ${file}\n")
    endif()
endforeach()
foreach(file IN LISTS installed)
    if(NOT file IN_LIST expected)
        string(APPEND problems "  not expected: ${file}\n")
    endif()
endforeach()

# The installed command-line tool runs from its new place.
execute_process(
    COMMAND "${STAGE}/bin/skarvel-calc" --version
    RESULT_VARIABLE status
    OUTPUT_VARIABLE version
    ERROR_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^skarvel-calc [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+\n$")
    string(APPEND problems "  bin/skarvel-calc --version gave (${status}): ${version}\n")
endif()

# The manual page is gzip data.
set(man "${STAGE}/share/man/man1/skarvel-calc.1.gz")
if(EXISTS "${man}")
    file(READ "${man}" magic LIMIT 2 HEX)
    if(NOT magic STREQUAL "1f8b")
        string(APPEND problems "  the manual page is not gzip-compressed\n")
    endif()
endif()

if(WITH_WINDOW)
    # Each icon is a PNG of the size its directory names (IHDR width and
    # height, big-endian, at bytes 16..23).
    foreach(size IN LISTS icon_sizes)
        set(icon "${STAGE}/share/icons/hicolor/${size}x${size}/apps/skarvel.png")
        if(NOT EXISTS "${icon}")
            continue()
        endif()
        file(READ "${icon}" header LIMIT 24 HEX)
        string(SUBSTRING "${header}" 0 16 signature)
        string(SUBSTRING "${header}" 32 8 width)
        string(SUBSTRING "${header}" 40 8 height)
        math(EXPR width "0x${width}")
        math(EXPR height "0x${height}")
        if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size
           OR NOT height EQUAL size)
            string(APPEND problems
                   "  ${size}x${size}/apps/skarvel.png is not a ${size} x ${size} PNG "
                   "(${width} x ${height})\n")
        endif()
    endforeach()

    # The desktop entry names the installed icon, and the software-centre
    # description names the installed desktop entry.
    set(desktop "${STAGE}/share/applications/skarvel.desktop")
    if(EXISTS "${desktop}")
        file(STRINGS "${desktop}" icon_line REGEX "^Icon=")
        file(STRINGS "${desktop}" exec_line REGEX "^Exec=")
        if(NOT icon_line STREQUAL "Icon=skarvel")
            string(APPEND problems "  the desktop entry's icon is '${icon_line}', not skarvel\n")
        endif()
        if(NOT exec_line MATCHES "^Exec=skarvel( |$)")
            string(APPEND problems "  the desktop entry starts '${exec_line}', not skarvel\n")
        endif()
    endif()
    set(metainfo "${STAGE}/share/metainfo/${APPSTREAM_ID}.metainfo.xml")
    if(EXISTS "${metainfo}")
        file(READ "${metainfo}" text)
        if(NOT text MATCHES "<id>${APPSTREAM_ID}</id>")
            string(APPEND problems "  the metainfo's id is not ${APPSTREAM_ID}\n")
        endif()
        if(NOT text MATCHES "<launchable type=\"desktop-id\">skarvel.desktop</launchable>")
            string(APPEND problems "  the metainfo does not launch skarvel.desktop\n")
        endif()
        if(text MATCHES "@[A-Za-z_]+@")
            string(APPEND problems "  the metainfo still holds ${CMAKE_MATCH_0}\n")
        endif()
    endif()
endif()

if(problems)
    list(JOIN installed "\n  " listing)
    message(FATAL_ERROR "The installed tree is not as expected:\n${problems}"
                        "Installed:\n  ${listing}")
endif()
list(LENGTH installed count)
message(STATUS "Installed tree as expected (${count} files)")
