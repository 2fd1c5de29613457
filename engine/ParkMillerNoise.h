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

    /** Two generators stepped together, the engine's left and right noise. */
    struct Pair
    {
        Pair (uint32_t left, uint32_t right) noexcept
           #if VESK_FLOAT4_SSE2
            : seeds (_mm_set_epi32 (0, (int) right, 0, (int) left))
           #else
            : seeds { left, right }
           #endif
        {}

        uint32_t left() const noexcept
        {
           #if VESK_FLOAT4_SSE2
            return (uint32_t) _mm_cvtsi128_si32 (seeds);
           #else
            return seeds[0];
           #endif
        }

        uint32_t right() const noexcept
        {
           #if VESK_FLOAT4_SSE2
            return (uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (seeds, 8));
           #else
            return seeds[1];
           #endif
        }

        /** next() of both seeds. */
        void step() noexcept
        {
           #if VESK_FLOAT4_SSE2
            // The same fold as next(), in two 64-bit lanes: every intermediate is below 2^32
            // and sits in the lane's low 32 bits, the high 32 bits stay 0.
            const auto modulus = _mm_set1_epi64x (2147483647);
            const auto product = _mm_mul_epu32 (seeds, _mm_set1_epi64x (16807));
            const auto folded = _mm_add_epi64 (_mm_and_si128 (product, modulus), _mm_srli_epi64 (product, 31));
            const auto reduced = _mm_sub_epi32 (folded, modulus);               // negative when folded < modulus
            seeds = _mm_add_epi32 (reduced, _mm_and_si128 (_mm_srai_epi32 (reduced, 31), modulus));
           #else
            seeds[0] = next (seeds[0]);
            seeds[1] = next (seeds[1]);
           #endif
        }

        /** toSample of the left seed in lane 0 and of the right one in lane 2 (lanes 1 and 3
            are not specified). Seeds are below 2^31 after a step: seed - 2^30 is an exact
            int32 whose conversion rounds as the double form rounds, and the scaling by 2^-30
            is exact, so the floats are the same.
        */
        Float4 samples() const noexcept
        {
           #if VESK_FLOAT4_SSE2
            return _mm_mul_ps (_mm_cvtepi32_ps (_mm_sub_epi32 (seeds, _mm_set1_epi32 (1 << 30))),
                               _mm_set1_ps (1.0f / 1073741824.0f));
           #else
            return { toSample (seeds[0]), 0.0f, toSample (seeds[1]), 0.0f };
           #endif
        }

    private:
       #if VESK_FLOAT4_SSE2
        __m128i seeds;   // left in 32-bit lane 0, right in lane 2, zeros between
       #else
        uint32_t seeds[2];
       #endif
    };
}
