#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#if (defined (__SSE2__) || defined (_M_X64)) && ! defined (VESK_ENGINE_PORTABLE)
 #include <emmintrin.h>
 #define VESK_FLOAT4_SSE2 1
#else
 #define VESK_FLOAT4_SSE2 0
#endif

/** Four floats worked on together: SSE2 on x86-64, a plain array elsewhere (or with
    VESK_ENGINE_PORTABLE defined).

    Every operation is the same IEEE operation in each lane as its scalar counterpart, so a
    chain of them gives exactly the floats that the scalar code gives, on either path. A mask
    is a Float4 whose lanes are all ones or all zeros. min and max follow std::min and
    std::max lane by lane, also for NaN and signed zeros.
*/
struct Float4
{
   #if VESK_FLOAT4_SSE2
    __m128 v;

    Float4() noexcept : v (_mm_setzero_ps()) {}
    Float4 (__m128 x) noexcept : v (x) {}
    explicit Float4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    Float4 (float x0, float x1, float x2, float x3) noexcept : v (_mm_setr_ps (x0, x1, x2, x3)) {}

    static Float4 load (const float* p) noexcept            { return _mm_load_ps (p); }
    void store (float* p) const noexcept                     { _mm_store_ps (p, v); }
    static Float4 loadUnaligned (const float* p) noexcept   { return _mm_loadu_ps (p); }
    void storeUnaligned (float* p) const noexcept            { _mm_storeu_ps (p, v); }

    /** p[0], p[1], 0, 0 */
    static Float4 loadPair (const float* p) noexcept        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); }
    /** Lanes 0 and 1 to p[0], p[1]. */
    void storePair (float* p) const noexcept                 { _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v)); }

    template <int lane>
    float get() const noexcept
    {
        static_assert (lane >= 0 && lane < 4);
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (lane, lane, lane, lane)));
    }

    /** Lanes i0, i1 of this and j2, j3 of other. */
    template <int i0, int i1, int j2, int j3>
    Float4 shuffleWith (Float4 other) const noexcept         { return _mm_shuffle_ps (v, other.v, _MM_SHUFFLE (j3, j2, i1, i0)); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept    { return _mm_add_ps (a.v, b.v); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept    { return _mm_sub_ps (a.v, b.v); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept    { return _mm_mul_ps (a.v, b.v); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept    { return _mm_div_ps (a.v, b.v); }
    friend Float4 operator& (Float4 a, Float4 b) noexcept    { return _mm_and_ps (a.v, b.v); }
    friend Float4 operator| (Float4 a, Float4 b) noexcept    { return _mm_or_ps (a.v, b.v); }
    friend Float4 operator^ (Float4 a, Float4 b) noexcept    { return _mm_xor_ps (a.v, b.v); }
    friend Float4 operator- (Float4 a) noexcept              { return _mm_xor_ps (a.v, _mm_set1_ps (-0.0f)); }

    /** a0, b0, a1, b1 */
    friend Float4 interleaveLow (Float4 a, Float4 b) noexcept   { return _mm_unpacklo_ps (a.v, b.v); }
    /** a2, b2, a3, b3 */
    friend Float4 interleaveHigh (Float4 a, Float4 b) noexcept  { return _mm_unpackhi_ps (a.v, b.v); }

    /** ~a & b */
    friend Float4 andNot (Float4 a, Float4 b) noexcept       { return _mm_andnot_ps (a.v, b.v); }

    friend Float4 greaterThan (Float4 a, Float4 b) noexcept  { return _mm_cmpgt_ps (a.v, b.v); }
    friend Float4 lessThan (Float4 a, Float4 b) noexcept     { return _mm_cmplt_ps (a.v, b.v); }
    friend Float4 equalTo (Float4 a, Float4 b) noexcept      { return _mm_cmpeq_ps (a.v, b.v); }

    /** std::max (a, b): (a < b) ? b : a */
    friend Float4 max (Float4 a, Float4 b) noexcept          { return _mm_max_ps (b.v, a.v); }
    /** std::min (a, b): (b < a) ? b : a */
    friend Float4 min (Float4 a, Float4 b) noexcept          { return _mm_min_ps (b.v, a.v); }

    friend Float4 abs (Float4 a) noexcept                    { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }

    /** All ones where a lane is neither NaN nor infinite. */
    friend Float4 isFinite (Float4 a) noexcept               { return _mm_cmplt_ps (abs (a).v, _mm_set1_ps (INFINITY)); }

    friend bool anyLane (Float4 mask) noexcept               { return _mm_movemask_ps (mask.v) != 0; }
    friend bool allLanes (Float4 mask) noexcept              { return _mm_movemask_ps (mask.v) == 0xf; }
   #else
    float v[4];

    Float4() noexcept : v { 0.0f, 0.0f, 0.0f, 0.0f } {}
    explicit Float4 (float x) noexcept : v { x, x, x, x } {}
    Float4 (float x0, float x1, float x2, float x3) noexcept : v { x0, x1, x2, x3 } {}

    static Float4 load (const float* p) noexcept            { return { p[0], p[1], p[2], p[3] }; }
    void store (float* p) const noexcept                     { for (int i = 0; i < 4; ++i) p[i] = v[i]; }
    static Float4 loadUnaligned (const float* p) noexcept   { return load (p); }
    void storeUnaligned (float* p) const noexcept            { store (p); }

    static Float4 loadPair (const float* p) noexcept        { return { p[0], p[1], 0.0f, 0.0f }; }
    void storePair (float* p) const noexcept                 { p[0] = v[0]; p[1] = v[1]; }

    template <int lane>
    float get() const noexcept
    {
        static_assert (lane >= 0 && lane < 4);
        return v[lane];
    }

    template <int i0, int i1, int j2, int j3>
    Float4 shuffleWith (Float4 other) const noexcept         { return { v[i0], v[i1], other.v[j2], other.v[j3] }; }

    template <typename Op>
    static Float4 eachLane (Float4 a, Float4 b, Op op) noexcept
    {
        return { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) };
    }

    static uint32_t bitsOf (float x) noexcept                { uint32_t u; std::memcpy (&u, &x, sizeof u); return u; }
    static float fromBits (uint32_t u) noexcept              { float x; std::memcpy (&x, &u, sizeof x); return x; }
    static float maskOf (bool b) noexcept                    { return fromBits (b ? 0xffffffffu : 0u); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept    { return eachLane (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept    { return eachLane (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept    { return eachLane (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept    { return eachLane (a, b, [] (float x, float y) { return x / y; }); }
    friend Float4 operator& (Float4 a, Float4 b) noexcept    { return eachLane (a, b, [] (float x, float y) { return fromBits (bitsOf (x) & bitsOf (y)); }); }
    friend Float4 operator| (Float4 a, Float4 b) noexcept    { return eachLane (a, b, [] (float x, float y) { return fromBits (bitsOf (x) | bitsOf (y)); }); }
    friend Float4 andNot (Float4 a, Float4 b) noexcept       { return eachLane (a, b, [] (float x, float y) { return fromBits (~bitsOf (x) & bitsOf (y)); }); }
    friend Float4 operator^ (Float4 a, Float4 b) noexcept    { return eachLane (a, b, [] (float x, float y) { return fromBits (bitsOf (x) ^ bitsOf (y)); }); }
    friend Float4 operator- (Float4 a) noexcept              { return { -a.v[0], -a.v[1], -a.v[2], -a.v[3] }; }

    friend Float4 interleaveLow (Float4 a, Float4 b) noexcept   { return { a.v[0], b.v[0], a.v[1], b.v[1] }; }
    friend Float4 interleaveHigh (Float4 a, Float4 b) noexcept  { return { a.v[2], b.v[2], a.v[3], b.v[3] }; }

    friend Float4 greaterThan (Float4 a, Float4 b) noexcept  { return eachLane (a, b, [] (float x, float y) { return maskOf (x > y); }); }
    friend Float4 lessThan (Float4 a, Float4 b) noexcept     { return eachLane (a, b, [] (float x, float y) { return maskOf (x < y); }); }
    friend Float4 equalTo (Float4 a, Float4 b) noexcept      { return eachLane (a, b, [] (float x, float y) { return maskOf (std::equal_to<float>() (x, y)); }); }

    friend Float4 max (Float4 a, Float4 b) noexcept          { return eachLane (a, b, [] (float x, float y) { return (x < y) ? y : x; }); }
    friend Float4 min (Float4 a, Float4 b) noexcept          { return eachLane (a, b, [] (float x, float y) { return (y < x) ? y : x; }); }

    friend Float4 abs (Float4 a) noexcept                    { return eachLane (a, a, [] (float x, float) { return std::abs (x); }); }
    friend Float4 isFinite (Float4 a) noexcept               { return eachLane (a, a, [] (float x, float) { return maskOf (std::isfinite (x)); }); }

    friend bool anyLane (Float4 mask) noexcept
    {
        return (bitsOf (mask.v[0]) | bitsOf (mask.v[1]) | bitsOf (mask.v[2]) | bitsOf (mask.v[3])) != 0;
    }

    friend bool allLanes (Float4 mask) noexcept
    {
        return (bitsOf (mask.v[0]) & bitsOf (mask.v[1]) & bitsOf (mask.v[2]) & bitsOf (mask.v[3])) == 0xffffffffu;
    }
   #endif

    /** The first count floats from p (all four when count >= 4), zeros in the lanes after them. */
    static Float4 loadUpTo4 (const float* p, int count) noexcept
    {
        if (count >= 4)
            return loadUnaligned (p);

        float lanes[4] = {};

        for (int i = 0; i < count; ++i)
            lanes[i] = p[i];

        return loadUnaligned (lanes);
    }

    /** Lanes 0 to count - 1 (all four when count >= 4) to p. */
    void storeUpTo4 (float* p, int count) const noexcept
    {
        if (count >= 4)
        {
            storeUnaligned (p);
            return;
        }

        float lanes[4];
        storeUnaligned (lanes);

        for (int i = 0; i < count; ++i)
            p[i] = lanes[i];
    }

    /** Lanes of ifTrue where mask is set, of ifFalse elsewhere. */
    friend Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
    {
        return (mask & ifTrue) | andNot (mask, ifFalse);
    }
};

/** A choice between two fixed vectors, prepared once: choose (mask) is select (mask, ifTrue,
    ifFalse) in two operations instead of three.
*/
struct Float4Choice
{
    Float4Choice (Float4 ifTrue, Float4 ifFalse) noexcept : difference (ifTrue ^ ifFalse), otherwise (ifFalse) {}

    Float4 choose (Float4 mask) const noexcept      { return otherwise ^ (difference & mask); }

    Float4 difference, otherwise;
};
