/*
 * Runs the stored function once on a pool worker, unless the shared cancel flag is missing or
 * already raised, and turns the pool's stop signal into raising that flag.
 */
#include "services/LambdaThreadPoolJob.h"

LambdaThreadPoolJob::LambdaThreadPoolJob (std::function<void()> functionToRun,
                                          std::shared_ptr<std::atomic<bool>> flag)
    : juce::ThreadPoolJob ("Vesk Network Request"),
      function (std::move (functionToRun)),
      cancelFlag (std::move (flag))
{
    // Listening to itself is what lets exitSignalSent see the pool's stop request; the destructor
    // removes it again.
    addListener (this);
}

LambdaThreadPoolJob::~LambdaThreadPoolJob()
{
    removeListener (this);
}

juce::ThreadPoolJob::JobStatus LambdaThreadPoolJob::runJob()
{
    if (function == nullptr)
        return jobHasFinished;

    // A missing flag counts as cancelled, so the function is skipped.
    if (cancelFlag == nullptr || cancelFlag->load())
        return jobHasFinished;

    function();
    return jobHasFinished;
}

void LambdaThreadPoolJob::exitSignalSent()
{
    if (cancelFlag != nullptr)
        cancelFlag->store (true);
}
