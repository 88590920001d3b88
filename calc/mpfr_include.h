// SPDX-License-Identifier: MIT
// MPFR's header, whichever GMP it was built on. The x86 Linux builds take
// Debian's MPFR on the full GMP; the builds for arm64 and WebAssembly take an
// MPFR built on mini-gmp, GMP's one-file subset compiled into libmpfr itself
// (scripts/lib/cross-deps.sh). That MPFR's pkg-config file defines
// MPFR_USE_MINI_GMP, which makes mpfr.h include mini-gmp.h instead of gmp.h.
//
// Code that includes this header uses only what both offer: MPFR's functions,
// mp_limb_t, mpfr_exp_t and the like. GMP's own macros (GMP_NUMB_BITS,
// GMP_NAIL_BITS), its mpq_t, mpf_t and gmp_printf are not in mini-gmp.
#pragma once

#ifdef MPFR_USE_MINI_GMP
#include <mini-gmp.h>
// mini-gmp has no random state, but mpfr.h declares its random functions
// with one all the same; an MPFR built on mini-gmp takes it as this type.
typedef long int gmp_randstate_t[1]; // NOLINT: the C type mpfr.h names
#endif

#include <mpfr.h>
