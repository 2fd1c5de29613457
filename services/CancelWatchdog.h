#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/** Interrupts a blocking call from a thread of its own: once the cancel flag is raised or the
    deadline passes, it calls the interrupt function (for a network stream, its thread-safe
    cancel()), once. A read of JUCE's curl stream waits until every byte asked for has
    arrived, so testing the flag and the deadline between reads alone would let a slow server
    hold the caller for as long as it likes.

    The flag is looked at every few milliseconds. Destroying the watchdog stops its thread and
    waits for it, so the interrupt is never running, and never called, after the destructor
    has returned: declare the watchdog after the stream it interrupts.

    The constructor throws std::system_error when no thread can be started.
*/
class CancelWatchdog
{
public:
    CancelWatchdog (const std::atomic<bool>& cancelFlag, std::function<void()> interrupt);
    ~CancelWatchdog();

    /** Interrupts once juce::Time::getMillisecondCounter() reaches this value (compared so that
        the counter's wrap-around does not matter). Until the first call there is no deadline.
    */
    void setDeadline (juce::uint32 deadlineMs);

    /** True once the interrupt has been called. */
    bool hasInterrupted() const noexcept      { return interrupted.load(); }

    /** How often the flag and the deadline are looked at. */
    static constexpr int pollIntervalMs = 5;

private:
    void run();

    const std::atomic<bool>& cancelFlag;
    const std::function<void()> interrupt;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;              // guarded by mutex
    bool hasDeadline = false;           // guarded by mutex
    juce::uint32 deadline = 0;          // guarded by mutex
    std::atomic<bool> interrupted { false };

    std::thread thread;                 // last: started once everything above exists

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CancelWatchdog)
};
