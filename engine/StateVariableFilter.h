#pragma once

#include "Float4.h"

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

/** Four filter channels stepped together, each lane with its own coefficients. Lane by lane
    step() gives exactly what processSvf gives, including the clearing of a non-finite state.

    stepUnchecked() leaves the clearing out. A NaN or infinite output makes the new state so,
    and a NaN or infinite state is added into the next s1 (or s2), so it never turns finite
    again in later unchecked steps. When statesAreFinite() holds after a run of unchecked
    steps, none of them needed the clearing, and their results are those of step(); otherwise
    the run is to be repeated with step() from the states before it.
*/
struct SvfQuad
{
    Float4 g, gk, a1;   // gk = g + k, the sum processSvf forms on every step
    Float4 s1, s2;

    void setCoefficients (const SvfCoefficients& c0, const SvfCoefficients& c1,
                          const SvfCoefficients& c2, const SvfCoefficients& c3) noexcept
    {
        g  = { c0.g, c1.g, c2.g, c3.g };
        gk = { c0.g + c0.k, c1.g + c1.k, c2.g + c2.k, c3.g + c3.k };
        a1 = { c0.a1, c1.a1, c2.a1, c3.a1 };
    }

    void setStates (const SvfState& x0, const SvfState& x1, const SvfState& x2, const SvfState& x3) noexcept
    {
        s1 = { x0.s1, x1.s1, x2.s1, x3.s1 };
        s2 = { x0.s2, x1.s2, x2.s2, x3.s2 };
    }

    template <int lane>
    SvfState getState() const noexcept      { return { s1.get<lane>(), s2.get<lane>() }; }

    bool statesAreFinite() const noexcept   { return allLanes (isFinite (s1) & isFinite (s2)); }

    struct Output
    {
        Float4 highPass, bandPass;
    };

    template <bool checked = true>
    Output step (Float4 x) noexcept
    {
        const auto hp = (x - s2 - gk * s1) * a1;
        const auto bp = g * hp + s1;
        const auto lp = g * bp + s2;
        const auto n1 = Float4 (2.0f) * bp - s1;
        const auto n2 = Float4 (2.0f) * lp - s2;

        if constexpr (checked)
        {
            const auto finite = isFinite (n1) & isFinite (n2);
            s1 = n1 & finite;
            s2 = n2 & finite;
            return { hp & finite, bp & finite };
        }
        else
        {
            s1 = n1;
            s2 = n2;
            return { hp, bp };
        }
    }
};
