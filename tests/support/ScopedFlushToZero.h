#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

// Sets flush-to-zero for its scope and restores the previous mode after, as
// the processor's juce::ScopedNoDenormals does around each block.
//
// On x86-64 that is the MXCSR's FTZ bit (tiny results become zero) and DAZ bit
// (denormal inputs count as zero). On 64-bit ARM it is the FPCR's FZ bit, which
// does both for single-precision arithmetic, scalar and NEON alike; it judges a
// result tiny before rounding where x86 judges after, so a product that rounds
// up to the smallest normal float is zero there.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept
        : saved (read())
    {
        write (saved | flushBits);
    }

    ~ScopedFlushToZero() { write (saved); }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
#if defined(__x86_64__)
    using Register = unsigned int;
    static constexpr Register flushBits = 0x8040u; // FTZ (bit 15) and DAZ (bit 6)

    static Register read() noexcept
    {
        return _mm_getcsr();
    }
    static void write (Register value) noexcept
    {
        _mm_setcsr (value);
    }
#elif defined(__aarch64__)
    using Register = std::uint64_t;
    static constexpr Register flushBits = Register { 1 } << 24; // FZ

    static Register read() noexcept
    {
        Register value;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    static void write (Register value) noexcept
    {
        asm volatile("msr fpcr, %0" : : "r"(value) : "memory");
    }
#else
#error "ScopedFlushToZero: no way to set flush-to-zero on this architecture"
#endif

    Register saved;
};
