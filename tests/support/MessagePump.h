#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce::detail
{
    // JUCE's own Linux message pump, the one the plug-in client drives its message thread with.
    // Modal loops are off here, so tests run posted messages (asynchronous clicks, updates,
    // timers) through it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Running the message loop from a test. */
namespace MessagePump
{
    /** Runs every message already posted. */
    inline void dispatchPending()
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    /** Runs the message loop until the condition holds or the time is up; returns the condition. */
    inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }
}
