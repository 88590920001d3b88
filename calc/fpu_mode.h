// SPDX-License-Identifier: MIT
// The floating-point mode the calculations run in, whatever mode the caller
// left behind. Internal to the core; exposed so that the tests can set a
// foreign mode and read it back.
//
// Every digit the core produces comes out of x87 extended arithmetic and so
// depends on the x87 control word: precision control (64-bit significand),
// rounding control (to nearest) and the exception masks (all masked: the core
// finds overflow, invalid operations and division by zero by testing its
// results, never by traps). A window process does not own that word alone: a
// print driver, an input method or a shell extension loaded into it may lower
// the precision to 53 or 24 bits, change the rounding or unmask exceptions, and
// leave it so. The few operations on doubles run on SSE, whose control
// register MXCSR gets the same treatment: rounding to nearest, exceptions
// masked, no flush-to-zero and no denormals-are-zero.
//
// A CoreFpuMode object sets that mode for its lifetime and gives the caller
// its own words back when it ends, also when a CalcError leaves the scope.
// The public functions of calc.h that compute each hold one; inside the core
// they call one another's unguarded forms (internal.h). When the mode is
// already right (always, unless foreign code changed it) the object costs a
// store of each register, a compare and a branch; the switch itself is out of
// line.
//
// With the extended format in software (extended.h) no digit depends on the
// x87 word, and the object leaves it alone; on x86 it still guards MXCSR, for
// the double arithmetic around the extended one (a foreign mode with the
// inexact exception unmasked would otherwise trap inside the core). Elsewhere
// it does nothing.
#pragma once

#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SKARVEL_X86_FPU 1
#endif
#if !SKARVEL_SOFTWARE_EXTENDED && !SKARVEL_X86_FPU
#error "the x87 arithmetic needs GCC-style inline assembly on x86 or x86-64 to set its mode"
#endif
#if SKARVEL_X86_FPU && !SKARVEL_SOFTWARE_EXTENDED
#define SKARVEL_GUARD_X87 1
#endif
#if SKARVEL_X86_FPU && defined(__SSE__)
#define SKARVEL_GUARD_SSE 1
#endif

namespace skarvel::detail {

#if SKARVEL_X86_FPU

// x87 control word: exception masks in bits 0-5, precision control in bits
// 8-9 (3 = 64-bit significand), rounding control in bits 10-11 (0 = nearest).
// The other bits (the reserved ones, infinity control) stay as they are.
inline constexpr std::uint16_t kX87ExceptionMasks = 0x003F;
inline constexpr std::uint16_t kX87ModeBits = 0x0F3F;
inline constexpr std::uint16_t kX87CoreMode = 0x033F;

inline std::uint16_t ReadX87ControlWord() noexcept {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

inline void LoadX87ControlWord(std::uint16_t word) noexcept {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}

inline void ClearX87ExceptionFlags() noexcept {
    asm volatile("fnclex" : : : "memory");
}

#endif

#if SKARVEL_GUARD_SSE
// MXCSR: exception flags in bits 0-5 (left alone), denormals-are-zero in bit
// 6, exception masks in bits 7-12, rounding in bits 13-14 (0 = nearest),
// flush-to-zero in bit 15.
inline constexpr std::uint32_t kMxcsrModeBits = 0xFFC0;
inline constexpr std::uint32_t kMxcsrCoreMode = 0x1F80;

inline std::uint32_t ReadMxcsr() noexcept {
    std::uint32_t word;
    asm volatile("stmxcsr %0" : "=m"(word));
    return word;
}

inline void LoadMxcsr(std::uint32_t word) noexcept {
    asm volatile("ldmxcsr %0" : : "m"(word) : "memory");
}
#endif

class CoreFpuMode {
public:
    CoreFpuMode() noexcept {
        unsigned foreign = 0;
#if SKARVEL_GUARD_X87
        x87_ = ReadX87ControlWord();
        foreign |= (x87_ & kX87ModeBits) ^ kX87CoreMode;
#endif
#if SKARVEL_GUARD_SSE
        mxcsr_ = ReadMxcsr();
        foreign |= (mxcsr_ & kMxcsrModeBits) ^ kMxcsrCoreMode;
#endif
        foreign_ = foreign != 0;
        if (foreign_) [[unlikely]]
            Enter();
    }

    ~CoreFpuMode() {
        if (foreign_) [[unlikely]]
            Leave();
    }

    CoreFpuMode(const CoreFpuMode&) = delete;
    CoreFpuMode& operator=(const CoreFpuMode&) = delete;

private:
    [[gnu::cold, gnu::noinline]] void Enter() noexcept {
#if SKARVEL_GUARD_X87
        if ((x87_ & kX87ModeBits) != kX87CoreMode)
            LoadX87ControlWord(static_cast<std::uint16_t>((x87_ & ~kX87ModeBits) | kX87CoreMode));
#endif
#if SKARVEL_GUARD_SSE
        if ((mxcsr_ & kMxcsrModeBits) != kMxcsrCoreMode)
            LoadMxcsr((mxcsr_ & ~kMxcsrModeBits) | kMxcsrCoreMode);
#endif
    }

    [[gnu::cold, gnu::noinline]] void Leave() noexcept {
#if SKARVEL_GUARD_X87
        if ((x87_ & kX87ModeBits) != kX87CoreMode) {
            // An x87 exception flag the core's work raised (inexact, nearly
            // always) would fault at the caller's next x87 instruction once
            // the caller's word unmasks it.
            if ((x87_ & kX87ExceptionMasks) != kX87ExceptionMasks)
                ClearX87ExceptionFlags();
            LoadX87ControlWord(x87_);
        }
#endif
#if SKARVEL_GUARD_SSE
        // SSE exceptions are raised by the instruction that causes them, not
        // by a pending flag: the caller's register comes back as it was.
        if ((mxcsr_ & kMxcsrModeBits) != kMxcsrCoreMode)
            LoadMxcsr(mxcsr_);
#endif
    }

#if SKARVEL_GUARD_X87
    std::uint16_t x87_;
#endif
    bool foreign_;
#if SKARVEL_GUARD_SSE
    std::uint32_t mxcsr_;
#endif
};

} // namespace skarvel::detail
