# SPDX-License-Identifier: MIT
# Cross-compiling Skarvel for 64-bit Windows with Debian's MinGW-w64 GCC
# (packages g++-mingw-w64-x86-64-win32 and binutils-mingw-w64-x86-64):
#
#   cmake -S . -B build-mingw \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#       -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF \
#       -DSKARVEL_MINGW_PREFIX=/path/to/cross-built/dependencies
#
# MinGW-w64 GCC keeps long double as the x87 80-bit format, which the
# calculations need, and its start-up code sets the x87 unit to 64-bit
# precision. The "posix" thread model is used because GoogleTest needs
# std::mutex, which GCC 12 offers only with that model.
#
# Programs are linked statically, so a built .exe runs on any Windows (and
# under wine) without MinGW's runtime DLLs (libstdc++, libgcc, winpthread)
# beside it.
#
# When wine is installed, it is the emulator: ctest runs the tests through it
# and GoogleTest's test discovery works at build time. Set WINEPREFIX and
# WINEDEBUG=-all in the environment to keep it quiet and away from ~/.wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SKARVEL_MINGW_TRIPLE x86_64-w64-mingw32)

# Name the thread model explicitly: the unsuffixed names follow Debian's
# alternatives, which default to the win32 model.
find_program(SKARVEL_MINGW_CXX NAMES ${SKARVEL_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(SKARVEL_MINGW_CC NAMES ${SKARVEL_MINGW_TRIPLE}-gcc-posix)
find_program(SKARVEL_MINGW_WINDRES NAMES ${SKARVEL_MINGW_TRIPLE}-windres)

set(CMAKE_CXX_COMPILER "${SKARVEL_MINGW_CXX}")
if(SKARVEL_MINGW_CC)
    set(CMAKE_C_COMPILER "${SKARVEL_MINGW_CC}")
endif()
if(SKARVEL_MINGW_WINDRES)
    set(CMAKE_RC_COMPILER "${SKARVEL_MINGW_WINDRES}")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and packages come only from the MinGW sysroot and from the prefix
# of cross-built dependencies (GoogleTest, the CLI11 headers); programs to run
# at build time come from the host.
set(SKARVEL_MINGW_PREFIX "" CACHE PATH "Prefix holding dependencies cross-built for MinGW-w64")
set(CMAKE_FIND_ROOT_PATH "/usr/${SKARVEL_MINGW_TRIPLE}")
if(SKARVEL_MINGW_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${SKARVEL_MINGW_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks only at the prefix's libraries (the workbook libraries that
# scripts/lib/mingw-deps.sh builds), never at the host's, and with --static,
# since everything is linked statically.
if(SKARVEL_MINGW_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} "${SKARVEL_MINGW_PREFIX}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/${SKARVEL_MINGW_TRIPLE}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments pkg-config gets")
# try_compile projects load this file again; they need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKARVEL_MINGW_PREFIX)

find_program(SKARVEL_WINE NAMES wine wine64 wine-stable)
if(SKARVEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${SKARVEL_WINE}")
endif()
