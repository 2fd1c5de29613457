#pragma once

#include <cstdint>

/** The Park-Miller "minimal standard" generator, seed <- seed * 16807 mod (2^31 - 1), and the
    white-noise sample the engine takes from a seed.
*/
namespace ParkMillerNoise
{
    /** seed * 16807 stays below 2^46, so this integer form gives exactly the values of the
        classic double-precision recurrence.
    */
    inline uint32_t next (uint32_t seed) noexcept
    {
        return (uint32_t) (((uint64_t) seed * 16807u) % 2147483647u);
    }

    /** seed * 2^-30 - 1, computed in double and rounded to float: white noise in -1..1. */
    inline float toSample (uint32_t seed) noexcept
    {
        return (float) ((double) seed * (1.0 / 1073741824.0) - 1.0);
    }
}
