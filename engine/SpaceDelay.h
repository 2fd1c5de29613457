#pragma once

#include <vector>

/** The two cross-fed delay lines of the space stage, with their damped outputs. */
struct SpaceDelay
{
    std::vector<float> bufferLeft, bufferRight;   // always the same length
    int delayLeft = 2, delayRight = 2;
    int writeLeft = 0, writeRight = 0;
    float dampLeft = 0.0f, dampRight = 0.0f;

    /** Sizes both lines to numSamples zeros; storage only grows. */
    void resize (int numSamples);

    /** Silences both lines and rewinds them; the delay lengths stay. */
    void clear() noexcept;

    int getLength() const noexcept   { return (int) bufferLeft.size(); }
};
