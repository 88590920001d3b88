# SPDX-License-Identifier: MIT
# Cross-compiling the core and skarvel-calc for 64-bit ARM Linux with Debian's
# GCC (package g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-aarch64 \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#       -DSKARVEL_BUILD_GUI=OFF -DSKARVEL_BUILD_BENCHMARKS=OFF \
#       -DSKARVEL_CROSS_PREFIX=/path/to/cross-built/dependencies
#
# arm64 has no x87 unit, so the extended format is computed in software
# (GMP and MPFR, cross-built by scripts/lib/cross-deps.sh into the prefix).
# When qemu-user is installed, it is the emulator: ctest runs the tests
# through it and GoogleTest's test discovery works at build time.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SKARVEL_CROSS_TRIPLE aarch64-linux-gnu)

find_program(SKARVEL_CROSS_CXX NAMES ${SKARVEL_CROSS_TRIPLE}-g++ REQUIRED)
find_program(SKARVEL_CROSS_CC NAMES ${SKARVEL_CROSS_TRIPLE}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER "${SKARVEL_CROSS_CXX}")
set(CMAKE_C_COMPILER "${SKARVEL_CROSS_CC}")

set(SKARVEL_CROSS_PREFIX "" CACHE PATH "Prefix holding dependencies cross-built for arm64")
set(CMAKE_FIND_ROOT_PATH "/usr/${SKARVEL_CROSS_TRIPLE}")
if(SKARVEL_CROSS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${SKARVEL_CROSS_PREFIX}")
    set(ENV{PKG_CONFIG_LIBDIR} "${SKARVEL_CROSS_PREFIX}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${SKARVEL_CROSS_TRIPLE}/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKARVEL_CROSS_PREFIX)

find_program(SKARVEL_QEMU NAMES qemu-aarch64 qemu-aarch64-static)
if(SKARVEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${SKARVEL_QEMU};-L;/usr/${SKARVEL_CROSS_TRIPLE}")
endif()
