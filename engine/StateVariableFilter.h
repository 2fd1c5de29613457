#pragma once

#include <cmath>

/** Coefficients of one topology-preserving (trapezoidal) state-variable filter. */
struct SvfCoefficients
{
    float g  = 0.0f;   // tan (pi * cutoff / sampleRate)
    float k  = 1.0f;   // 1 / Q
    float a1 = 1.0f;   // 1 / (1 + g * (g + k))
};

/** The two integrator states of one filter channel. */
struct SvfState
{
    float s1 = 0.0f;
    float s2 = 0.0f;
};

/** The outputs of one filter step. */
struct SvfOutput
{
    float highPass;
    float bandPass;
};

/** Runs one filter step. A state that turns non-finite is cleared and the step outputs 0, so no
    NaN or infinity stays in the filter.
*/
inline SvfOutput processSvf (const SvfCoefficients& c, SvfState& state, float x) noexcept
{
    const auto hp = (x - state.s2 - (c.g + c.k) * state.s1) * c.a1;
    const auto bp = c.g * hp + state.s1;
    const auto lp = c.g * bp + state.s2;
    const auto s1 = 2.0f * bp - state.s1;
    const auto s2 = 2.0f * lp - state.s2;

    if (! (std::isfinite (s1) && std::isfinite (s2)))
    {
        state = {};
        return { 0.0f, 0.0f };
    }

    state.s1 = s1;
    state.s2 = s2;
    return { hp, bp };
}

/** Coefficients for a cutoff and a damping k, at a sample rate (pi given as a float). */
inline SvfCoefficients makeSvfCoefficients (float cutoffHz, float k, float sampleRate) noexcept
{
    SvfCoefficients c;
    c.g = std::tan (cutoffHz * 3.1415927f / sampleRate);
    c.k = k;
    c.a1 = 1.0f / (1.0f + c.g * (c.g + c.k));
    return c;
}
