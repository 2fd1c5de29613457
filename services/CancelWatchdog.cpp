#include "CancelWatchdog.h"

CancelWatchdog::CancelWatchdog (const std::atomic<bool>& flag, std::function<void()> interruptFunction)
    : cancelFlag (flag),
      interrupt (std::move (interruptFunction)),
      thread ([this] { run(); })
{
}

CancelWatchdog::~CancelWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    wake.notify_all();
    thread.join();
}

void CancelWatchdog::setDeadline (juce::uint32 deadlineMs)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        deadline = deadlineMs;
        hasDeadline = true;
    }

    wake.notify_all();
}

void CancelWatchdog::run()
{
    std::unique_lock<std::mutex> lock (mutex);

    while (! stopping)
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto pastDeadline = hasDeadline && (juce::int32) (now - deadline) >= 0;

        if (pastDeadline || cancelFlag.load())
        {
            // Called without the lock: the interrupt takes the stream's own locks, and the
            // owner may be setting a deadline meanwhile. The destructor still waits for it.
            lock.unlock();
            interrupted = true;

            if (interrupt != nullptr)
                interrupt();

            return;
        }

        wake.wait_for (lock, std::chrono::milliseconds (pollIntervalMs));
    }
}
