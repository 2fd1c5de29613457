#pragma once

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define VESK_FAST_TANH_SSE2 1
#endif

/** tanh of two floats at once, for the drive stage.

    Computed in double precision as (e^y - 1) / (e^y + 1), y = 2|x|, with a polynomial e^y - 1,
    then rounded to float: the result is within one float ulp of tanhf (almost always equal to it), at a
    fraction of the cost of two library calls.
*/
namespace FastTanh
{
   #if VESK_FAST_TANH_SSE2
    inline void tanhPair (float& a, float& b) noexcept
    {
        const auto x = _mm_cvtps_pd (_mm_set_ps (0.0f, 0.0f, b, a));
        const auto signMask = _mm_set1_pd (-0.0);
        const auto sign = _mm_and_pd (x, signMask);

        // Beyond |x| = 20 tanh is 1 in any precision used here; the bound also keeps the
        // exponent in range. A NaN turns into the bound too (the chain never feeds one).
        const auto y = _mm_mul_pd (_mm_min_pd (_mm_andnot_pd (signMask, x), _mm_set1_pd (20.0)), _mm_set1_pd (2.0));

        // e^y = 2^n * e^r, n = round (y / ln 2), |r| <= ln 2 / 2.
        const auto shifter = _mm_set1_pd (6755399441055744.0);   // 1.5 * 2^52: rounds to an integer
        const auto kd = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (1.4426950408889634)), shifter);
        const auto n = _mm_sub_pd (kd, shifter);
        auto r = _mm_sub_pd (y, _mm_mul_pd (n, _mm_set1_pd (0.6931471803691238)));
        r = _mm_sub_pd (r, _mm_mul_pd (n, _mm_set1_pd (1.9082149292705877e-10)));

        // e^r - 1 = r * q (r), the Taylor series to r^10: relative error below 1e-13 for
        // |r| <= 0.35, and no cancellation for small arguments.
        auto q = _mm_set1_pd (1.0 / 39916800.0);
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 3628800.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 362880.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 40320.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 5040.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 720.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 120.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 24.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0 / 6.0));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (0.5));
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (1.0));

        // 2^n from the integer in kd's low mantissa bits (0 <= n <= 58 here).
        const auto scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (kd), _mm_set1_epi64x (1023)), 52));

        // e^y - 1 = 2^n * (r q + 1) - 1, and tanh (y / 2) = (e^y - 1) / (e^y - 1 + 2).
        const auto one = _mm_set1_pd (1.0);
        const auto em1 = _mm_add_pd (_mm_mul_pd (scale, _mm_mul_pd (r, q)), _mm_sub_pd (scale, one));
        const auto t = _mm_div_pd (em1, _mm_add_pd (em1, _mm_set1_pd (2.0)));
        const auto result = _mm_cvtpd_ps (_mm_or_pd (t, sign));

        a = _mm_cvtss_f32 (result);
        b = _mm_cvtss_f32 (_mm_shuffle_ps (result, result, 1));
    }
   #else
    inline void tanhPair (float& a, float& b) noexcept
    {
        a = std::tanh (a);
        b = std::tanh (b);
    }
   #endif
}
