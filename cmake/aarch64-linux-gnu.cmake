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
# (MPFR with GMP's mini-gmp compiled into it, no GMP library: cross-built by
# scripts/lib/cross-deps.sh into the prefix, with the libraries skarvel-calc
# links, all static; its mpfr.pc carries the MPFR_USE_MINI_GMP definition). The programs link the C and
# C++ run time dynamically, as a Debian arm64 package does.
# When qemu-user is installed, it is the emulator: ctest runs the tests
# through it and GoogleTest's test discovery works at build time; the dynamic
# loader and libraries come from the cross compiler's sysroot, iconv's
# converters from the prefix's lib/gconv (cross_deps aarch64 gconv).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SKARVEL_CROSS_TRIPLE aarch64-linux-gnu)
# Debian's name of the architecture, for the package CPack makes.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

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
# The prefix holds static libraries only: pkg-config names what they need.
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments pkg-config gets")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKARVEL_CROSS_PREFIX)

find_program(SKARVEL_QEMU NAMES qemu-aarch64 qemu-aarch64-static)
if(SKARVEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${SKARVEL_QEMU};-L;/usr/${SKARVEL_CROSS_TRIPLE}")
    if(SKARVEL_CROSS_PREFIX)
        list(APPEND CMAKE_CROSSCOMPILING_EMULATOR "-E;GCONV_PATH=${SKARVEL_CROSS_PREFIX}/lib/gconv")
    endif()
endif()
