# SPDX-License-Identifier: MIT
# The window's backend: the toolkit the platform's face is built on, chosen by
# name. Every part that differs by toolkit lives in a folder of that name and
# is added as <part>/${SKARVEL_BACKEND}: platform/, tests/model/, tests/window/
# and bench/. A new backend is a folder in each of those and its name in the
# list below.

set(SKARVEL_BACKENDS qt win32 web)
if(WIN32)
    set(_skarvel_default_backend win32)
else()
    set(_skarvel_default_backend qt)
endif()
set(SKARVEL_BACKEND "${_skarvel_default_backend}" CACHE STRING
    "Toolkit of the window: one of ${SKARVEL_BACKENDS}")
set_property(CACHE SKARVEL_BACKEND PROPERTY STRINGS ${SKARVEL_BACKENDS})
unset(_skarvel_default_backend)

if(NOT SKARVEL_BACKEND IN_LIST SKARVEL_BACKENDS)
    string(REPLACE ";" ", " _skarvel_names "${SKARVEL_BACKENDS}")
    message(FATAL_ERROR "SKARVEL_BACKEND is '${SKARVEL_BACKEND}', which is no backend of the "
                        "window; use one of: ${_skarvel_names}")
endif()
# The Win32 backend is the Windows API itself: it exists only in a Windows
# build (cmake/mingw-w64-x86_64.cmake).
if(SKARVEL_BACKEND STREQUAL "win32" AND NOT WIN32)
    message(FATAL_ERROR "SKARVEL_BACKEND=win32 needs a build for Windows "
                        "(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)")
endif()
# The web backend is a page: WebAssembly built with Emscripten (emcmake cmake,
# scripts/build-web.sh), whose exceptions are WebAssembly's own.
if(SKARVEL_BACKEND STREQUAL "web")
    if(NOT EMSCRIPTEN)
        message(FATAL_ERROR "SKARVEL_BACKEND=web needs a build with Emscripten "
                            "(emcmake cmake ... -DSKARVEL_BACKEND=web)")
    endif()
    if(SKARVEL_BUILD_CLI)
        message(FATAL_ERROR "skarvel-calc needs the workbook libraries, which are not built for "
                            "WebAssembly: configure the web build with -DSKARVEL_BUILD_CLI=OFF")
    endif()
    add_compile_options(-fwasm-exceptions)
    add_link_options(-fwasm-exceptions)
endif()
