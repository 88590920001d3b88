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
# scripts/build-web.sh).
if(SKARVEL_BACKEND STREQUAL "web" AND NOT EMSCRIPTEN)
    message(FATAL_ERROR "SKARVEL_BACKEND=web needs a build with Emscripten "
                        "(emcmake cmake ... -DSKARVEL_BACKEND=web)")
endif()
if(EMSCRIPTEN)
    if(NOT SKARVEL_BACKEND STREQUAL "web")
        message(FATAL_ERROR "A build with Emscripten has the web backend only: "
                            "configure it with -DSKARVEL_BACKEND=web")
    endif()
    # Every WebAssembly build throws and catches with WebAssembly's own
    # exceptions, as GoogleTest in the shared prefix was built.
    add_compile_options(-fwasm-exceptions)
    add_link_options(-fwasm-exceptions)
    # The page (MinSizeRel, scripts/build-web.sh) is built for its size: -Oz,
    # and the core, the platform and the window optimised together when they
    # are linked, which inlines across them and drops what the page never
    # reaches. The flags go on the link too: emcc's own optimisation of the
    # WebAssembly and of the script follows them.
    add_compile_options("$<$<CONFIG:MinSizeRel>:-Oz;-flto>")
    add_link_options("$<$<CONFIG:MinSizeRel>:-Oz;-flto>")
endif()
