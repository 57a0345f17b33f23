#pragma once

#include "FloatBits.h"

#include <cstdint>

// Four single-precision lanes and the few operations the oversampler runs on
// them, in three forms chosen when compiling: SSE2 on x86-64, NEON on 64-bit
// ARM, and plain C++ on four floats elsewhere, or anywhere when
// Q9R_ENGINE_SCALAR_LANES is defined (the tests build that form on x86-64 too).
//
// Every lane of every form performs the same single-precision operation, one
// rounding each, so all three give the same bits. Multiplies and adds stay
// separate instructions: the engine compiles with -ffp-contract=off, which
// keeps the compiler from fusing them either.
//
// Each form lives in an inline namespace of its own, so code built with two
// forms can share one program without their definitions colliding.
#if defined(Q9R_ENGINE_SCALAR_LANES)
#define Q9R_FLOAT_LANES_SCALAR 1
#elif defined(__SSE2__)
#define Q9R_FLOAT_LANES_SSE2 1
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
#define Q9R_FLOAT_LANES_NEON 1
#include <arm_neon.h>
#else
#define Q9R_FLOAT_LANES_SCALAR 1
#endif

namespace floatlanes
{
#if defined(Q9R_FLOAT_LANES_SSE2)
inline namespace sse2
{
using Lanes = __m128;

inline Lanes zero() noexcept
{
    return _mm_setzero_ps();
}
inline Lanes set (float a, float b, float c, float d) noexcept
{
    return _mm_setr_ps (a, b, c, d);
}
inline Lanes broadcast (float value) noexcept
{
    return _mm_set1_ps (value);
}
inline Lanes load (const float* source) noexcept
{
    return _mm_loadu_ps (source);
}
inline void store (float* destination, Lanes value) noexcept
{
    _mm_storeu_ps (destination, value);
}

inline Lanes add (Lanes a, Lanes b) noexcept
{
    return _mm_add_ps (a, b);
}
inline Lanes subtract (Lanes a, Lanes b) noexcept
{
    return _mm_sub_ps (a, b);
}
inline Lanes multiply (Lanes a, Lanes b) noexcept
{
    return _mm_mul_ps (a, b);
}

// Bitwise operations, and comparisons that give all ones where true.
inline Lanes bitAnd (Lanes a, Lanes b) noexcept
{
    return _mm_and_ps (a, b);
}
inline Lanes bitOr (Lanes a, Lanes b) noexcept
{
    return _mm_or_ps (a, b);
}
inline Lanes bitXor (Lanes a, Lanes b) noexcept
{
    return _mm_xor_ps (a, b);
}
inline Lanes lessThan (Lanes a, Lanes b) noexcept
{
    return _mm_cmplt_ps (a, b);
}
inline Lanes greaterThan (Lanes a, Lanes b) noexcept
{
    return _mm_cmpgt_ps (a, b);
}

// All ones in every lane; all ones in the two low lanes and zeros above.
inline Lanes allLanesMask() noexcept
{
    return _mm_castsi128_ps (_mm_set1_epi32 (-1));
}
inline Lanes lowLanesMask() noexcept
{
    return _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
}

// [a0, a1, b0, b1]; [a2, a3, b2, b3]; [low0, low1, a2, a3].
inline Lanes lowHalves (Lanes a, Lanes b) noexcept
{
    return _mm_movelh_ps (a, b);
}
inline Lanes highHalves (Lanes a, Lanes b) noexcept
{
    return _mm_movehl_ps (b, a);
}
inline Lanes withLowHalf (Lanes a, Lanes low) noexcept
{
    return _mm_castpd_ps (_mm_move_sd (_mm_castps_pd (a), _mm_castps_pd (low)));
}

inline bool bitsAreZero (Lanes value) noexcept
{
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (value), _mm_setzero_si128())) == 0xffff;
}

inline float lane0 (Lanes value) noexcept
{
    return _mm_cvtss_f32 (value);
}
inline float lane1 (Lanes value) noexcept
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (value, value, _MM_SHUFFLE (1, 1, 1, 1)));
}
} // namespace sse2

#elif defined(Q9R_FLOAT_LANES_NEON)
inline namespace neon
{
using Lanes = float32x4_t;

inline uint32x4_t bitsOf (Lanes value) noexcept
{
    return vreinterpretq_u32_f32 (value);
}
inline Lanes fromBits (uint32x4_t bits) noexcept
{
    return vreinterpretq_f32_u32 (bits);
}

inline Lanes zero() noexcept
{
    return vdupq_n_f32 (0.0f);
}
inline Lanes set (float a, float b, float c, float d) noexcept
{
    const float values[4] = { a, b, c, d };
    return vld1q_f32 (values);
}
inline Lanes broadcast (float value) noexcept
{
    return vdupq_n_f32 (value);
}
inline Lanes load (const float* source) noexcept
{
    return vld1q_f32 (source);
}
inline void store (float* destination, Lanes value) noexcept
{
    vst1q_f32 (destination, value);
}

// vmulq_f32 then vaddq_f32 or vsubq_f32 at the call site: never the fused
// vfmaq_f32 or vmlaq_f32, which round once instead of twice.
inline Lanes add (Lanes a, Lanes b) noexcept
{
    return vaddq_f32 (a, b);
}
inline Lanes subtract (Lanes a, Lanes b) noexcept
{
    return vsubq_f32 (a, b);
}
inline Lanes multiply (Lanes a, Lanes b) noexcept
{
    return vmulq_f32 (a, b);
}

inline Lanes bitAnd (Lanes a, Lanes b) noexcept
{
    return fromBits (vandq_u32 (bitsOf (a), bitsOf (b)));
}
inline Lanes bitOr (Lanes a, Lanes b) noexcept
{
    return fromBits (vorrq_u32 (bitsOf (a), bitsOf (b)));
}
inline Lanes bitXor (Lanes a, Lanes b) noexcept
{
    return fromBits (veorq_u32 (bitsOf (a), bitsOf (b)));
}
inline Lanes lessThan (Lanes a, Lanes b) noexcept
{
    return fromBits (vcltq_f32 (a, b));
}
inline Lanes greaterThan (Lanes a, Lanes b) noexcept
{
    return fromBits (vcgtq_f32 (a, b));
}

inline Lanes allLanesMask() noexcept
{
    return fromBits (vdupq_n_u32 (0xffffffffu));
}
inline Lanes lowLanesMask() noexcept
{
    return fromBits (vcombine_u32 (vdup_n_u32 (0xffffffffu), vdup_n_u32 (0u)));
}

inline Lanes lowHalves (Lanes a, Lanes b) noexcept
{
    return vcombine_f32 (vget_low_f32 (a), vget_low_f32 (b));
}
inline Lanes highHalves (Lanes a, Lanes b) noexcept
{
    return vcombine_f32 (vget_high_f32 (a), vget_high_f32 (b));
}
inline Lanes withLowHalf (Lanes a, Lanes low) noexcept
{
    return vcombine_f32 (vget_low_f32 (low), vget_high_f32 (a));
}

inline bool bitsAreZero (Lanes value) noexcept
{
    return vmaxvq_u32 (bitsOf (value)) == 0u;
}

inline float lane0 (Lanes value) noexcept
{
    return vgetq_lane_f32 (value, 0);
}
inline float lane1 (Lanes value) noexcept
{
    return vgetq_lane_f32 (value, 1);
}
} // namespace neon

#else
inline namespace scalar
{
struct Lanes
{
    float lane[4];
};

inline Lanes zero() noexcept
{
    return { { 0.0f, 0.0f, 0.0f, 0.0f } };
}
inline Lanes set (float a, float b, float c, float d) noexcept
{
    return { { a, b, c, d } };
}
inline Lanes broadcast (float value) noexcept
{
    return { { value, value, value, value } };
}
inline Lanes load (const float* source) noexcept
{
    return { { source[0], source[1], source[2], source[3] } };
}
inline void store (float* destination, Lanes value) noexcept
{
    for (int i = 0; i < 4; ++i)
        destination[i] = value.lane[i];
}

// Applies a float operation lane by lane.
template <typename Operation>
inline Lanes eachLane (Lanes a, Lanes b, Operation operation) noexcept
{
    Lanes result;
    for (int i = 0; i < 4; ++i)
        result.lane[i] = operation (a.lane[i], b.lane[i]);
    return result;
}

// Applies an operation on the lanes' bit patterns lane by lane.
template <typename Operation>
inline Lanes eachLaneBits (Lanes a, Lanes b, Operation operation) noexcept
{
    return eachLane (a, b, [operation] (float x, float y) {
        return floatbits::fromBits (operation (floatbits::toBits (x), floatbits::toBits (y)));
    });
}

inline float maskOf (bool condition) noexcept
{
    return floatbits::fromBits (condition ? 0xffffffffu : 0u);
}

inline Lanes add (Lanes a, Lanes b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x + y; });
}
inline Lanes subtract (Lanes a, Lanes b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x - y; });
}
inline Lanes multiply (Lanes a, Lanes b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x * y; });
}

inline Lanes bitAnd (Lanes a, Lanes b) noexcept
{
    return eachLaneBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x & y; });
}
inline Lanes bitOr (Lanes a, Lanes b) noexcept
{
    return eachLaneBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x | y; });
}
inline Lanes bitXor (Lanes a, Lanes b) noexcept
{
    return eachLaneBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x ^ y; });
}
// False for NaN, as the vector comparisons are.
inline Lanes lessThan (Lanes a, Lanes b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return maskOf (x < y); });
}
inline Lanes greaterThan (Lanes a, Lanes b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return maskOf (x > y); });
}

inline Lanes allLanesMask() noexcept
{
    return broadcast (maskOf (true));
}
inline Lanes lowLanesMask() noexcept
{
    return set (maskOf (true), maskOf (true), 0.0f, 0.0f);
}

inline Lanes lowHalves (Lanes a, Lanes b) noexcept
{
    return set (a.lane[0], a.lane[1], b.lane[0], b.lane[1]);
}
inline Lanes highHalves (Lanes a, Lanes b) noexcept
{
    return set (a.lane[2], a.lane[3], b.lane[2], b.lane[3]);
}
inline Lanes withLowHalf (Lanes a, Lanes low) noexcept
{
    return set (low.lane[0], low.lane[1], a.lane[2], a.lane[3]);
}

inline bool bitsAreZero (Lanes value) noexcept
{
    std::uint32_t bits = 0;
    for (const auto lane : value.lane)
        bits |= floatbits::toBits (lane);
    return bits == 0;
}

inline float lane0 (Lanes value) noexcept
{
    return value.lane[0];
}
inline float lane1 (Lanes value) noexcept
{
    return value.lane[1];
}
} // namespace scalar
#endif
} // namespace floatlanes
