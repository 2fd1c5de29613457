/*
 * Checks FastTanh's pair, four-value, eight-value and portable scalar forms against the standard
 * library's tanh and against one another. Error is measured in units in the last place by mapping
 * float bit patterns onto an ordered integer line, so a difference of 1 means neighbouring floats.
 * The sweep test bounds that error over a dense geometric grid. The edge test pins zero,
 * saturation and tiny inputs. The last test demands that all forms give identical bits.
 */
#include "engine/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Maps a float's bits to an integer that grows with the float's value, so subtracting two
    // results counts the floats between them. Negative floats have the sign bit set and their bits
    // grow with magnitude, so they are reflected. For example, -0.0f has bits equal to min(),
    // giving 0 like +0.0f, and the smallest negative subnormal gives -1.
    int32_t orderedBits (float x)
    {
        int32_t i;
        std::memcpy (&i, &x, sizeof i);
        return i < 0 ? std::numeric_limits<int32_t>::min() - i : i;
    }

    int64_t ulpDistance (float a, float b)
    {
        // Widened to 64 bits because the gap between a large positive and a large negative ordered
        // value does not fit in int32.
        return std::abs ((int64_t) orderedBits (a) - (int64_t) orderedBits (b));
    }
}

TEST (FastTanh, StaysWithinOneUlpOfTheLibrary)
{
    // Floats 3e-5 apart from 1e-30 up to 30, both signs, against the correctly rounded value
    // (from double-precision tanh) and against tanhf.
    int64_t worstToTanhf = 0, worstToExact = 0, checked = 0;

    // Each step multiplies x by about 1.00003, and nextafter adds one more float so the loop
    // always advances. That is roughly ln(3e31)/3e-5, about 2.4 million steps, and with both signs
    // about 4.8 million checks.
    for (auto x = 1.0e-30f; x < 30.0f; x = std::nextafter (x + x * 3.0e-5f, 100.0f))
    {
        for (auto v : { x, -x })
        {
            // The second lane gets an unrelated argument (-v/2), so a mix-up between the two lanes
            // would show.
            auto a = v, b = -v * 0.5f;
            FastTanh::tanhPair (a, b);

            worstToTanhf = std::max ({ worstToTanhf, ulpDistance (a, std::tanh (v)), ulpDistance (b, std::tanh (-v * 0.5f)) });
            worstToExact = std::max (worstToExact, ulpDistance (a, (float) std::tanh ((double) v)));
            ++checked;
        }
    }

    // Guards the sweep itself: a wrong step rule that ended early would otherwise pass with few
    // checks.
    EXPECT_GT (checked, 1000000);
    EXPECT_LE (worstToExact, 1);
    EXPECT_LE (worstToTanhf, 2);   // glibc's tanhf is itself up to 2 ulps from the exact value
}

TEST (FastTanh, EdgeValues)
{
    // tanh(9.5) is 1 minus about 1.1e-8, which is under half the float spacing below 1, so the
    // correctly rounded result is exactly 1.0f.
    const struct { float in, out; } cases[] = {
        { 0.0f, 0.0f }, { 1.0e30f, 1.0f }, { -1.0e30f, -1.0f }, { std::numeric_limits<float>::infinity(), 1.0f },
        { -std::numeric_limits<float>::infinity(), -1.0f }, { 9.5f, 1.0f }, { std::numeric_limits<float>::max(), 1.0f },
    };

    for (const auto& c : cases)
    {
        auto a = c.in, b = 0.0f;
        FastTanh::tanhPair (a, b);
        EXPECT_EQ (a, c.out) << c.in;
        EXPECT_EQ (b, 0.0f);
    }

    // Tiny values keep their sign and size.
    auto a = 1.0e-20f, b = -3.0e-12f;
    FastTanh::tanhPair (a, b);
    EXPECT_NEAR (a, 1.0e-20f, 1.0e-16f);
    EXPECT_NEAR (b, -3.0e-12f, 1.0e-16f);
}

TEST (FastTanh, AllFormsGiveTheSameFloats)
{
    // The four- and eight-value forms and the portable scalar form against the pair form, bit
    // for bit, over the sweep above plus the edge values.
    std::vector<float> values { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 20.0f, -20.0f };

    for (auto x = 1.0e-30f; x < 30.0f; x = std::nextafter (x + x * 3.0e-4f, 100.0f))
    {
        values.push_back (x);
        values.push_back (-x * 0.75f);
    }

    // Pads to a multiple of eight so every chunk fills both four-wide registers of the eight-value
    // form.
    while (values.size() % 8 != 0)
        values.push_back (0.5f);

    // Compares raw bits, so -0.0f against 0.0f, or a NaN, counts as a difference.
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (size_t i = 0; i < values.size(); i += 8)
    {
        alignas (16) float eight[8], four[8], pair[8];

        for (int k = 0; k < 8; ++k)
            eight[k] = four[k] = pair[k] = values[i + (size_t) k];

        auto first = Float4::load (eight), second = Float4::load (eight + 4);
        FastTanh::tanh8 (first, second);
        first.store (eight);
        second.store (eight + 4);
        FastTanh::tanh4 (Float4::load (four)).store (four);
        FastTanh::tanh4 (Float4::load (four + 4)).store (four + 4);

        for (int k = 0; k < 8; k += 2)
            FastTanh::tanhPair (pair[k], pair[k + 1]);

        for (int k = 0; k < 8; ++k)
        {
            const auto x = values[i + (size_t) k];
            ASSERT_TRUE (same (eight[k], pair[k]) && same (four[k], pair[k])) << x;
            // The portable scalar form must match too, one value at a time.
            ASSERT_TRUE (same (FastTanh::detail::tanhOne (x), pair[k])) << x;
        }
    }
}
