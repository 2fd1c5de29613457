/*
 * Sizes and silences SpaceDelay's two lines; resize always ends in clear, so resized lines start
 * silent at position zero.
 */
#include "SpaceDelay.h"

#include <algorithm>

void SpaceDelay::resize (int numSamples)
{
    // A negative size counts as zero.
    const auto length = (size_t) std::max (numSamples, 0);
    bufferLeft.resize (length);
    bufferRight.resize (length);
    clear();
}

void SpaceDelay::clear() noexcept
{
    std::fill (bufferLeft.begin(), bufferLeft.end(), 0.0f);
    std::fill (bufferRight.begin(), bufferRight.end(), 0.0f);
    writeLeft = writeRight = 0;
    dampLeft = dampRight = 0.0f;
}
