#pragma once

#include "MessagePump.h"
#include "X11TestDisplay.h"

#include <juce_graphics/juce_graphics.h>

/** Moves the pointer across a native window from one point to another in ten steps, with the
    message loop running for 20 ms after each, as a hand moves a mouse: with a button held the
    window sees a drag. False when a move could not be sent.
*/
inline bool movePointerInSteps (void* nativeWindow, juce::Point<int> from, juce::Point<int> to)
{
    for (int step = 1; step <= 10; ++step)
    {
        const auto at = from + (to - from) * step / 10;

        if (! X11TestDisplay::movePointer (nativeWindow, at.x, at.y))
            return false;

        MessagePump::runUntil ([] { return false; }, 20);
    }

    return true;
}
