#pragma once

#include "Float4.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

/** tanh for the drive stage, two or four floats at a time.

    Computed in double precision as (e^y - 1) / (e^y + 1), y = 2|x|, with a polynomial e^y - 1,
    then rounded to float: the result is within one float ulp of tanhf (almost always equal to it), at a
    fraction of the cost of library calls. The SSE2 path and the portable path do the same double
    operations in the same order, so they give the same floats.
*/
namespace FastTanh
{
    namespace detail
    {
        // Beyond |x| = 20 tanh is 1 in any precision used here; the bound also keeps the
        // exponent in range. A NaN turns into the bound too (the chain never feeds one).
        constexpr double bound = 20.0;
        constexpr double shifter = 6755399441055744.0;   // 1.5 * 2^52: adding it rounds to an integer
        constexpr double log2e = 1.4426950408889634;
        constexpr double ln2High = 0.6931471803691238;
        constexpr double ln2Low = 1.9082149292705877e-10;

        // e^r - 1 = r * q (r), the Taylor series to r^10: relative error below 1e-13 for
        // |r| <= 0.35, and no cancellation for small arguments. Highest power first.
        constexpr double taylor[] = { 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                                      1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0 };

        template <typename Step, size_t... i>
        inline void forEachIndex (Step&& step, std::index_sequence<i...>) noexcept
        {
            (step (std::integral_constant<size_t, i>()), ...);
        }

        /** The portable path: one value, operation for operation as the SSE2 path. */
        inline float tanhOne (float value) noexcept
        {
            const auto x = (double) value;
            uint64_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            const auto sign = bits & 0x8000000000000000ull;

            const auto magnitude = std::abs (x);
            const auto y = (magnitude < bound ? magnitude : bound) * 2.0;

            // e^y = 2^n * e^r, n = round (y / ln 2), |r| <= ln 2 / 2.
            const auto kd = y * log2e + shifter;
            const auto n = kd - shifter;
            auto r = y - n * ln2High;
            r = r - n * ln2Low;

            auto q = taylor[0];

            for (size_t i = 1; i < std::size (taylor); ++i)
                q = q * r + taylor[i];

            // 2^n from the integer in kd's low mantissa bits (0 <= n <= 58 here).
            uint64_t kdBits;
            std::memcpy (&kdBits, &kd, sizeof kdBits);
            const auto scaleBits = (kdBits + 1023u) << 52;
            double scale;
            std::memcpy (&scale, &scaleBits, sizeof scale);

            // e^y - 1 = 2^n * (r q + 1) - 1, and tanh (y / 2) = (e^y - 1) / (e^y - 1 + 2).
            const auto em1 = scale * (r * q) + (scale - 1.0);
            const auto t = em1 / (em1 + 2.0);

            uint64_t tBits;
            std::memcpy (&tBits, &t, sizeof tBits);
            tBits |= sign;
            double result;
            std::memcpy (&result, &tBits, sizeof result);
            return (float) result;
        }

       #if VESK_FLOAT4_SSE2
        inline __m128d tanhTwo (__m128d x) noexcept
        {
            const auto signMask = _mm_set1_pd (-0.0);
            const auto sign = _mm_and_pd (x, signMask);
            const auto y = _mm_mul_pd (_mm_min_pd (_mm_andnot_pd (signMask, x), _mm_set1_pd (bound)), _mm_set1_pd (2.0));

            const auto kd = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (log2e)), _mm_set1_pd (shifter));
            const auto n = _mm_sub_pd (kd, _mm_set1_pd (shifter));
            auto r = _mm_sub_pd (y, _mm_mul_pd (n, _mm_set1_pd (ln2High)));
            r = _mm_sub_pd (r, _mm_mul_pd (n, _mm_set1_pd (ln2Low)));

            auto q = _mm_set1_pd (taylor[0]);

            for (size_t i = 1; i < std::size (taylor); ++i)
                q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (taylor[i]));

            const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (kd), _mm_set1_epi64x (1023)), 52));

            const auto one = _mm_set1_pd (1.0);
            const auto em1 = _mm_add_pd (_mm_mul_pd (scale, _mm_mul_pd (r, q)), _mm_sub_pd (scale, one));
            const auto t = _mm_div_pd (em1, _mm_add_pd (em1, _mm_set1_pd (2.0)));
            return _mm_or_pd (t, sign);
        }

        /** tanhTwo of n vectors, step by step across all of them, so that each chain's latency
            is hidden behind the others'.
        */
        template <size_t n>
        inline void tanhInterleaved (__m128d (&x)[n]) noexcept
        {
            const auto forEach = [] (auto&& step) { forEachIndex (step, std::make_index_sequence<n>()); };
            const auto signMask = _mm_set1_pd (-0.0);
            __m128d sign[n], y[n], r[n], q[n], scale[n];

            forEach ([&] (auto i) { sign[i] = _mm_and_pd (x[i], signMask); });
            forEach ([&] (auto i) { y[i] = _mm_mul_pd (_mm_min_pd (_mm_andnot_pd (signMask, x[i]), _mm_set1_pd (bound)), _mm_set1_pd (2.0)); });
            forEach ([&] (auto i)
            {
                const auto kd = _mm_add_pd (_mm_mul_pd (y[i], _mm_set1_pd (log2e)), _mm_set1_pd (shifter));
                const auto m = _mm_sub_pd (kd, _mm_set1_pd (shifter));
                r[i] = _mm_sub_pd (_mm_sub_pd (y[i], _mm_mul_pd (m, _mm_set1_pd (ln2High))), _mm_mul_pd (m, _mm_set1_pd (ln2Low)));
                scale[i] = _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (kd), _mm_set1_epi64x (1023)), 52));
            });
            forEach ([&] (auto i) { q[i] = _mm_set1_pd (taylor[0]); });

            for (size_t k = 1; k < std::size (taylor); ++k)
                forEach ([&] (auto i) { q[i] = _mm_add_pd (_mm_mul_pd (q[i], r[i]), _mm_set1_pd (taylor[k])); });

            forEach ([&] (auto i)
            {
                const auto em1 = _mm_add_pd (_mm_mul_pd (scale[i], _mm_mul_pd (r[i], q[i])), _mm_sub_pd (scale[i], _mm_set1_pd (1.0)));
                x[i] = _mm_or_pd (_mm_div_pd (em1, _mm_add_pd (em1, _mm_set1_pd (2.0))), sign[i]);
            });
        }
       #endif
    }

    inline void tanhPair (float& a, float& b) noexcept
    {
       #if VESK_FLOAT4_SSE2
        const auto result = _mm_cvtpd_ps (detail::tanhTwo (_mm_cvtps_pd (_mm_set_ps (0.0f, 0.0f, b, a))));
        a = _mm_cvtss_f32 (result);
        b = _mm_cvtss_f32 (_mm_shuffle_ps (result, result, 1));
       #else
        a = detail::tanhOne (a);
        b = detail::tanhOne (b);
       #endif
    }

    inline Float4 tanh4 (Float4 x) noexcept
    {
       #if VESK_FLOAT4_SSE2
        __m128d lanes[] = { _mm_cvtps_pd (x.v), _mm_cvtps_pd (_mm_movehl_ps (x.v, x.v)) };
        detail::tanhInterleaved (lanes);
        return _mm_movelh_ps (_mm_cvtpd_ps (lanes[0]), _mm_cvtpd_ps (lanes[1]));
       #else
        return { detail::tanhOne (x.v[0]), detail::tanhOne (x.v[1]), detail::tanhOne (x.v[2]), detail::tanhOne (x.v[3]) };
       #endif
    }

    /** tanh4 of two vectors, with their four chains interleaved. */
    inline void tanh8 (Float4& first, Float4& second) noexcept
    {
       #if VESK_FLOAT4_SSE2
        __m128d lanes[] = { _mm_cvtps_pd (first.v), _mm_cvtps_pd (_mm_movehl_ps (first.v, first.v)),
                            _mm_cvtps_pd (second.v), _mm_cvtps_pd (_mm_movehl_ps (second.v, second.v)) };
        detail::tanhInterleaved (lanes);
        first = _mm_movelh_ps (_mm_cvtpd_ps (lanes[0]), _mm_cvtpd_ps (lanes[1]));
        second = _mm_movelh_ps (_mm_cvtpd_ps (lanes[2]), _mm_cvtpd_ps (lanes[3]));
       #else
        first = tanh4 (first);
        second = tanh4 (second);
       #endif
    }
}
