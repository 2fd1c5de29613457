#include "services/LambdaThreadPoolJob.h"
#include "services/NetworkThreadPool.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
    using Flag = std::shared_ptr<std::atomic<bool>>;

    Flag makeFlag (bool raised = false)
    {
        return std::make_shared<std::atomic<bool>> (raised);
    }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** A job body that waits the way a network read does: until its cancel flag is raised, or
        until the test lets it go. Reports when it starts and when it has returned, so a thread
        killed in the middle shows as never having returned. Lets its job go when destroyed, so
        a failing test never leaves a worker behind on a dead object.
    */
    struct WaitingWork
    {
        explicit WaitingWork (bool watchesFlag) : watchesCancelFlag (watchesFlag) {}

        ~WaitingWork()
        {
            released = true;

            if (hasStarted)
                waitUntil ([this] { return returned.load(); });
        }

        std::function<void()> makeFunction (Flag flag)
        {
            return [this, flag]
            {
                hasStarted = true;
                started.signal();

                while (! released && ! (watchesCancelFlag && flag->load()))
                    juce::Thread::sleep (1);

                returned = true;
            };
        }

        const bool watchesCancelFlag;
        juce::WaitableEvent started;
        std::atomic<bool> hasStarted { false }, released { false }, returned { false };
    };

    /** Every test starts and ends without a pool. */
    class NetworkPoolTest : public ::testing::Test
    {
    protected:
        void SetUp() override       { ASSERT_TRUE (destroyNetworkThreadPool()); }
        void TearDown() override    { EXPECT_TRUE (destroyNetworkThreadPool()); }

        void submit (std::function<void()> function, Flag flag)
        {
            getNetworkThreadPool().addJob (new LambdaThreadPoolJob (std::move (function), std::move (flag)), true);
        }
    };
}

TEST (LambdaThreadPoolJob, RunsItsFunctionOnlyWithALoweredFlag)
{
    struct Case { const char* name; bool hasFunction; Flag flag; bool runs; };

    const std::vector<Case> cases {
        { "lowered flag",                 true,  makeFlag (false), true },
        { "raised flag (editor gone)",    true,  makeFlag (true),  false },
        { "null flag",                    true,  nullptr,          false },
        { "empty function",               false, makeFlag (false), false },
        { "empty function and null flag", false, nullptr,          false },
    };

    for (const auto& c : cases)
    {
        int calls = 0;
        std::function<void()> function;

        if (c.hasFunction)
            function = [&calls] { ++calls; };

        LambdaThreadPoolJob job (function, c.flag);

        EXPECT_EQ (job.getJobName(), "Vesk Network Request") << c.name;
        EXPECT_EQ (job.runJob(), juce::ThreadPoolJob::jobHasFinished) << c.name;
        EXPECT_EQ (calls, c.runs ? 1 : 0) << c.name;
    }
}

TEST_F (NetworkPoolTest, IsMadeOnFirstUseWithOneThreadPerCore)
{
    EXPECT_FALSE (hasNetworkThreadPool());

    // Making a job is not using the pool.
    const LambdaThreadPoolJob unsubmitted ([] {}, makeFlag());
    EXPECT_FALSE (hasNetworkThreadPool());

    auto& pool = getNetworkThreadPool();
    EXPECT_TRUE (hasNetworkThreadPool());
    EXPECT_EQ (&pool, &getNetworkThreadPool());
    EXPECT_EQ (pool.getNumThreads(), juce::SystemStats::getNumCpus());
}

TEST_F (NetworkPoolTest, RunsAJobOnAWorkerAndDeletesItAfterwards)
{
    auto token = std::make_shared<int> (0);
    const std::weak_ptr<int> watch = token;
    std::atomic<juce::Thread::ThreadID> ranOn { nullptr };
    juce::WaitableEvent ran;

    submit ([&ran, &ranOn, token]
            {
                ranOn = juce::Thread::getCurrentThreadId();
                ran.signal();
            },
            makeFlag());
    token.reset();

    ASSERT_TRUE (ran.wait (10000));
    EXPECT_NE (ranOn.load(), juce::Thread::getCurrentThreadId());
    EXPECT_TRUE (waitUntil ([&] { return watch.expired(); })) << "the pool never deleted the job";
}

TEST_F (NetworkPoolTest, EachJobSeesOnlyItsOwnFlag)
{
    WaitingWork first (true), second (true);
    const auto firstFlag = makeFlag(), secondFlag = makeFlag();

    submit (first.makeFunction (firstFlag), firstFlag);
    submit (second.makeFunction (secondFlag), secondFlag);
    ASSERT_TRUE (first.started.wait (10000));
    ASSERT_TRUE (second.started.wait (10000));

    firstFlag->store (true);
    EXPECT_TRUE (waitUntil ([&] { return first.returned.load(); }));
    EXPECT_FALSE (second.returned);
    EXPECT_FALSE (secondFlag->load());

    secondFlag->store (true);
    EXPECT_TRUE (waitUntil ([&] { return second.returned.load(); }));
}

// The pool going away (the last instance closing) stops a job whose editor never raised its
// flag: the job raises it, the job's read gives up, and the workers are joined, not killed
// (JUCE logs the kill as an assertion, which fails the test).
TEST_F (NetworkPoolTest, DestroyingStopsARunningJobAndJoinsTheWorkers)
{
    WaitingWork work (true);
    const auto flag = makeFlag();

    submit (work.makeFunction (flag), flag);
    ASSERT_TRUE (work.started.wait (10000));

    EXPECT_TRUE (destroyNetworkThreadPool (10000));
    EXPECT_TRUE (work.returned);
    EXPECT_TRUE (flag->load());
    EXPECT_FALSE (hasNetworkThreadPool());
}

TEST_F (NetworkPoolTest, QueuedJobsAreDroppedUnrunOnDestroy)
{
    // Fill every worker so that the next jobs stay queued.
    std::vector<std::unique_ptr<WaitingWork>> blockers;
    const auto blockerFlag = makeFlag();

    for (int i = 0; i < getNetworkThreadPool().getNumThreads(); ++i)
    {
        blockers.push_back (std::make_unique<WaitingWork> (true));
        submit (blockers.back()->makeFunction (blockerFlag), blockerFlag);
    }

    for (auto& blocker : blockers)
        ASSERT_TRUE (blocker->started.wait (10000));

    std::atomic<int> queuedRuns { 0 };

    for (int i = 0; i < 3; ++i)
        submit ([&queuedRuns] { ++queuedRuns; }, makeFlag());

    EXPECT_TRUE (destroyNetworkThreadPool (10000));
    EXPECT_EQ (queuedRuns.load(), 0);

    for (auto& blocker : blockers)
        EXPECT_TRUE (blocker->returned);
}

// What the VST3 wrapper does when its last instance goes: JUCE's shutdown deletes its
// DeletedAtShutdown objects, and the pool must be gone before the module can be unloaded.
TEST_F (NetworkPoolTest, JuceShutdownStopsThePoolAndALaterUseMakesANewOne)
{
    WaitingWork work (true);
    const auto flag = makeFlag();

    submit (work.makeFunction (flag), flag);
    ASSERT_TRUE (work.started.wait (10000));

    juce::DeletedAtShutdown::deleteAll();

    EXPECT_FALSE (hasNetworkThreadPool());
    EXPECT_TRUE (work.returned);

    juce::WaitableEvent ran;
    submit ([&ran] { ran.signal(); }, makeFlag());
    EXPECT_TRUE (ran.wait (10000));
}

// A job that ignores its flag cannot be stopped; it is left running rather than killed, the
// call returns after its timeout, and a later call stops the old pool once the job is done.
TEST_F (NetworkPoolTest, AJobIgnoringItsFlagIsNeverKilled)
{
    WaitingWork stubborn (false);
    const auto flag = makeFlag();

    submit (stubborn.makeFunction (flag), flag);
    ASSERT_TRUE (stubborn.started.wait (10000));

    EXPECT_FALSE (destroyNetworkThreadPool (50));
    EXPECT_FALSE (hasNetworkThreadPool());
    EXPECT_FALSE (stubborn.returned);

    // A new pool serves new work meanwhile.
    juce::WaitableEvent ran;
    submit ([&ran] { ran.signal(); }, makeFlag());
    EXPECT_TRUE (ran.wait (10000));

    stubborn.released = true;
    EXPECT_TRUE (waitUntil ([&] { return stubborn.returned.load(); }));
    EXPECT_TRUE (waitUntil ([] { return destroyNetworkThreadPool (0); }));
}
