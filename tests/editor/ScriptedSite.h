#pragma once

#include "ui/editor/UpdateCheck.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

/** The maker's site as the editor's update check sees it, for in-process tests: answers from a
    script, on the pool worker that runs the check, and never a byte on the network.

    It answers at once, or holds each request until the test releases it or the check's cancel
    flag rises (as a stalled read that gives up on cancellation), optionally winding down for a
    while after the cancel, as a request being torn down does. Its sources share one state with
    it, kept alive by the last job that holds one; destroying the site releases any held
    request, so a failing test never leaves a worker waiting.
*/
class ScriptedSite
{
public:
    ScriptedSite() = default;
    ~ScriptedSite()     { release(); }

    /** Every request fails at once, as without a connection. */
    static UpdateManifestSource offline()
    {
        return [] (const std::atomic<bool>&) { return UpdateManifestInfo {}; };
    }

    /** A manifest for the answers: valid with a version, or invalid when version is empty. */
    static UpdateManifestInfo manifest (const juce::String& version, const juce::String& url = {})
    {
        UpdateManifestInfo m;
        m.valid = version.isNotEmpty();
        m.latestVersion = version;
        m.downloadUrl = url;
        return m;
    }

    /** What the next requests answer. */
    void answer (const UpdateManifestInfo& m)
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->answer = m;
    }

    /** Requests wait until release() or their cancel flag; windDownMs is how long a cancelled
        one still takes to return.
    */
    void hold (int windDownMs = 0)
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->holding = true;
        state->released = false;
        state->windDownMs = windDownMs;
    }

    /** Lets held requests return with the current answer; later ones answer at once. */
    void release()
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->holding = false;
        state->released = true;
        state->changed.notify_all();
    }

    int requests() const        { const std::lock_guard<std::mutex> lock (state->mutex); return state->started; }
    int returned() const        { const std::lock_guard<std::mutex> lock (state->mutex); return state->finished; }
    bool sawCancel() const      { const std::lock_guard<std::mutex> lock (state->mutex); return state->sawCancel; }

    /** Whether every request ran on another thread than the one that made the site. */
    bool ranOffTheTestThread() const
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        return ! state->ranOnCreatorThread;
    }

    /** When the last request returned. */
    std::chrono::steady_clock::time_point lastReturn() const
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        return state->lastReturn;
    }

    /** Waits until at least n requests have started, or returned. */
    bool waitForRequests (int n, int timeoutMs = 5000) const    { return waitFor ([&] { return state->started >= n; }, timeoutMs); }
    bool waitForReturns (int n, int timeoutMs = 5000) const     { return waitFor ([&] { return state->finished >= n; }, timeoutMs); }

    UpdateManifestSource source() const
    {
        return [s = state] (const std::atomic<bool>& cancelFlag)
        {
            std::unique_lock<std::mutex> lock (s->mutex);
            ++s->started;
            s->ranOnCreatorThread = s->ranOnCreatorThread || std::this_thread::get_id() == s->creator;
            s->changed.notify_all();

            if (s->holding)
            {
                // Looks at the flag every millisecond, like the request's watchdog.
                while (! s->released && ! cancelFlag.load())
                    s->changed.wait_for (lock, std::chrono::milliseconds (1));

                if (cancelFlag.load())
                {
                    s->sawCancel = true;
                    const auto windDown = std::chrono::milliseconds (s->windDownMs);
                    lock.unlock();
                    std::this_thread::sleep_for (windDown);
                    lock.lock();
                }
            }

            const auto result = cancelFlag.load() ? UpdateManifestInfo {} : s->answer;
            ++s->finished;
            s->lastReturn = std::chrono::steady_clock::now();
            s->changed.notify_all();
            return result;
        };
    }

private:
    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable changed;
        UpdateManifestInfo answer;
        bool holding = false, released = false, sawCancel = false, ranOnCreatorThread = false;
        int windDownMs = 0;
        int started = 0, finished = 0;
        std::chrono::steady_clock::time_point lastReturn;
        const std::thread::id creator = std::this_thread::get_id();
    };

    template <typename Condition>
    bool waitFor (Condition condition, int timeoutMs) const
    {
        std::unique_lock<std::mutex> lock (state->mutex);
        return state->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), condition);
    }

    std::shared_ptr<State> state = std::make_shared<State>();

    JUCE_DECLARE_NON_COPYABLE (ScriptedSite)
};
