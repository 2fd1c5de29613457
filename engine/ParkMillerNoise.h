#pragma once

#include "Float4.h"

#include <cstdint>

/** The Park-Miller "minimal standard" generator, seed <- seed * 16807 mod (2^31 - 1), and the
    white-noise sample the engine takes from a seed.
*/
namespace ParkMillerNoise
{
    /** seed * 16807 stays below 2^47, so this integer form gives exactly the values of the
        classic double-precision recurrence. 2^31 = 1 modulo 2^31 - 1, so the high bits of the
        product fold onto the low 31, and one subtraction finishes the reduction.
    */
    inline uint32_t next (uint32_t seed) noexcept
    {
        constexpr uint64_t modulus = 2147483647u;
        const auto product = (uint64_t) seed * 16807u;
        const auto folded = (product & modulus) + (product >> 31);
        return (uint32_t) (folded >= modulus ? folded - modulus : folded);
    }

    /** seed * 2^-30 - 1, computed in double and rounded to float: white noise in -1..1. */
    inline float toSample (uint32_t seed) noexcept
    {
        return (float) ((double) seed * (1.0 / 1073741824.0) - 1.0);
    }

    /** toSample of two seeds below 2^31, in lanes 0 and 1 (the other two lanes are not
        specified). seed - 2^30 is an exact int32 whose conversion rounds as the double form
        rounds, and the scaling by 2^-30 is exact, so the floats are the same.
    */
    inline Float4 toSamplePair (uint32_t left, uint32_t right) noexcept
    {
       #if VESK_FLOAT4_SSE2
        const auto seeds = _mm_unpacklo_epi32 (_mm_cvtsi32_si128 ((int) left), _mm_cvtsi32_si128 ((int) right));
        return _mm_mul_ps (_mm_cvtepi32_ps (_mm_sub_epi32 (seeds, _mm_set1_epi32 (1 << 30))),
                           _mm_set1_ps (1.0f / 1073741824.0f));
       #else
        return { toSample (left), toSample (right), 0.0f, 0.0f };
       #endif
    }
}
