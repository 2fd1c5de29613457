#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** One piece of network work for the shared pool (getNetworkThreadPool): a function and a share
    of the submitting editor's cancel flag. The job runs the function once, unless the flag is
    already raised (or missing) when a worker picks the job up; a running function watches the
    flag itself wherever it may wait.

    When the pool asks the job to stop (the pool shutting down), the job raises its cancel flag,
    so that a function blocked in a read gives up as it would for a closing editor.

    Submit it with addJob (job, true): the pool owns and deletes it.
*/
class LambdaThreadPoolJob final : public juce::ThreadPoolJob,
                                  private juce::Thread::Listener
{
public:
    LambdaThreadPoolJob (std::function<void()> function,
                         std::shared_ptr<std::atomic<bool>> cancelFlag);
    ~LambdaThreadPoolJob() override;

    JobStatus runJob() override;

    std::function<void()> function;
    std::shared_ptr<std::atomic<bool>> cancelFlag;

private:
    void exitSignalSent() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaThreadPoolJob)
};
