#include "services/NetworkThreadPool.h"

#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <vector>

namespace
{
    /** An object only for its address inside this module. */
    const char moduleMarker = 0;

    /** A worker that is still running a job keeps executing this module's code, so a stuck pool
        must never be unmapped under it: marks the module as never to be unloaded. The handle is
        deliberately never closed.
    */
    void keepModuleLoaded()
    {
        Dl_info info {};

        if (dladdr (&moduleMarker, &info) != 0 && info.dli_fname != nullptr)
            dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }

    /** Drops the queued jobs, asks the running ones to stop (each raises its cancel flag) and
        waits up to timeoutMs for them. True when no job is left running.

        JUCE's pool destructor waits five seconds for running jobs and then kills their threads
        by force; a pool is therefore destroyed only after this has returned true, when all the
        destructor has left to do is to join idle workers.
    */
    bool finishJobs (juce::ThreadPool& pool, int timeoutMs)
    {
        return pool.removeAllJobs (true, timeoutMs);
    }

    class NetworkPoolOwner
    {
    public:
        NetworkPoolOwner();
        ~NetworkPoolOwner();

        juce::ThreadPool& getPool();
        bool destroyPool (int timeoutMs);
        bool hasPool() const;

        void shutdownHookDeleted();

    private:
        /** Destroys the pool when JUCE shuts down, which the VST3 wrapper does when its last
            instance goes, before the host unloads the module.
        */
        struct ShutdownHook final : public juce::DeletedAtShutdown
        {
            explicit ShutdownHook (NetworkPoolOwner& o) : owner (o) {}
            ~ShutdownHook() override    { owner.shutdownHookDeleted(); }

            NetworkPoolOwner& owner;
        };

        mutable std::mutex mutex;
        std::unique_ptr<juce::ThreadPool> pool;
        std::vector<juce::ThreadPool*> stuckPools;
        ShutdownHook* shutdownHook = nullptr;
    };

    NetworkPoolOwner& getOwner()
    {
        static NetworkPoolOwner owner;
        return owner;
    }

    NetworkPoolOwner::NetworkPoolOwner()
    {
        // Made here, so that JUCE's list of such objects is complete before this owner is and
        // is therefore destroyed after it.
        shutdownHook = new ShutdownHook (*this);
    }

    NetworkPoolOwner::~NetworkPoolOwner()
    {
        ShutdownHook* hook = nullptr;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            std::swap (hook, shutdownHook);
        }

        if (hook != nullptr)
            delete hook;    // which destroys the pool
        else
            destroyPool (networkPoolStopTimeoutMs);
    }

    juce::ThreadPool& NetworkPoolOwner::getPool()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (pool == nullptr)
        {
            pool = std::make_unique<juce::ThreadPool>();

            if (shutdownHook == nullptr)
                shutdownHook = new ShutdownHook (*this);
        }

        return *pool;
    }

    bool NetworkPoolOwner::hasPool() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return pool != nullptr;
    }

    bool NetworkPoolOwner::destroyPool (int timeoutMs)
    {
        std::unique_ptr<juce::ThreadPool> poolToStop;
        std::vector<juce::ThreadPool*> poolsToRetry;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            std::swap (poolToStop, pool);
            std::swap (poolsToRetry, stuckPools);
        }

        // Waiting happens outside the lock: a job that is finishing may still ask for the pool.
        std::vector<juce::ThreadPool*> stillStuck;

        if (poolToStop != nullptr && ! finishJobs (*poolToStop, timeoutMs))
            stillStuck.push_back (poolToStop.release());

        poolToStop.reset();

        for (auto* stuck : poolsToRetry)
        {
            if (finishJobs (*stuck, 0))
                delete stuck;
            else
                stillStuck.push_back (stuck);
        }

        if (stillStuck.empty())
            return true;

        juce::Logger::writeToLog ("Vesk1: a network job was still running " + juce::String (timeoutMs)
                                  + " ms after it was told to stop; its worker is left running and the module stays loaded");
        keepModuleLoaded();

        const std::lock_guard<std::mutex> lock (mutex);
        stuckPools.insert (stuckPools.end(), stillStuck.begin(), stillStuck.end());
        return false;
    }

    void NetworkPoolOwner::shutdownHookDeleted()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            shutdownHook = nullptr;
        }

        destroyPool (networkPoolStopTimeoutMs);
    }
}

juce::ThreadPool& getNetworkThreadPool()
{
    return getOwner().getPool();
}

bool destroyNetworkThreadPool (int timeoutMs)
{
    return getOwner().destroyPool (timeoutMs);
}

bool hasNetworkThreadPool()
{
    return getOwner().hasPool();
}
