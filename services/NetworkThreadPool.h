#pragma once

#include <juce_core/juce_core.h>

/** The one worker pool for network jobs (LambdaThreadPoolJob), shared by every editor of every
    plug-in instance in the process: JUCE's default options, one thread per CPU core.

    The pool is made on the first call, so a process that never submits network work has no
    pool. It is destroyed by destroyNetworkThreadPool, which runs by itself when JUCE shuts
    down (the last plug-in instance goes away, before the module is unloaded) and, failing
    that, when the module's static objects are destroyed. A later call makes a new pool.
*/
juce::ThreadPool& getNetworkThreadPool();

/** How long the automatic shutdown waits for running jobs. A cancelled request returns within
    milliseconds, also in the middle of a name lookup, so only a job stuck somewhere else ever
    takes this long.
*/
constexpr int networkPoolStopTimeoutMs = 2000;

/** Stops the pool without ever killing a thread: queued jobs are dropped unrun, each running
    job is asked to stop (it raises its cancel flag, so blocking reads give up), and the call
    waits up to timeoutMs for the running jobs to return before joining the idle workers.

    A job still running past the timeout leaves its pool running rather than
    being killed: that pool is set aside (and stopped by a later call once its jobs have
    returned), and the module is kept loaded so that the thread never runs unmapped code.
    Returns true when no pool is left running.

    References from getNetworkThreadPool taken before the call must not be used after it.
*/
bool destroyNetworkThreadPool (int timeoutMs = networkPoolStopTimeoutMs);

/** Whether a pool exists at the moment (one is made by the next getNetworkThreadPool). */
bool hasNetworkThreadPool();
