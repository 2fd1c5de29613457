// The built plug-in unloaded by its host while its editor's update check is stuck on a stalled
// server: closing the editor, deleting the instance and unloading the module must not wait for
// the network. Run by run_https_tests.sh (CTest's host_https), inside private mount and network
// namespaces where the site's host is a local test server; skipped anywhere else.

#include "HostedPlugin.h"

#include "support/DeadResolver.h"
#include "support/HttpsTestSite.h"
#include "support/MessagePump.h"
#include "support/NetworkIsolation.h"
#include "support/ScopedEnvironment.h"
#include "support/ThisTestAgain.h"
#include "support/X11TestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace
{
    using Clock = std::chrono::steady_clock;

    int millisecondsBetween (Clock::time_point from, Clock::time_point to)
    {
        return (int) std::chrono::duration_cast<std::chrono::milliseconds> (to - from).count();
    }

    using MessagePump::runUntil;

    /** Whether the plug-in's shared object is mapped into this process. */
    bool isModuleMapped()
    {
        return juce::File ("/proc/self/maps").loadFileAsString().contains ("/Vesk1.so");
    }

    /** This process's threads of a name. A thread takes its maker's name, so curl's resolver
        threads, made by the network pool's workers, are "Pool" too.
    */
    int countThreadsNamed (const juce::String& name)
    {
        int n = 0;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == name)
                ++n;

        return n;
    }

    constexpr auto hostChildVariable = "VESK_DEAD_RESOLVER_HOST_CHILD";
    constexpr auto unloadedMarker = "-- the plug-in is unloaded --";

    /** The host's part, in the child process: the built plug-in's editor looks the site up at a
        name server that never answers; the host closes the editor and unloads the plug-in in
        the middle of the lookup.
    */
    void unloadDuringALookup()
    {
        ASSERT_TRUE (DeadResolver::setMode ("silent"));
        const auto queriesBefore = DeadResolver::countQueriesFor (VESK_SITE_HOST);
        const auto poolThreadsBefore = countThreadsNamed ("Pool");

        auto instance = HostedPlugin::create();
        ASSERT_NE (instance, nullptr);

        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        window->setTopLeftPosition (100, 100);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);

        ASSERT_TRUE (runUntil ([queriesBefore] { return DeadResolver::countQueriesFor (VESK_SITE_HOST) > queriesBefore; }, 10000))
            << "the editor never looked the site's host up";
        runUntil ([] { return false; }, 200);

        const auto closing = Clock::now();
        instance->editorBeingDeleted (window.get());
        window.reset();
        const auto editorClosed = Clock::now();

        instance.reset();
        const auto unloaded = Clock::now();

        const auto closeMs = millisecondsBetween (closing, editorClosed);
        const auto unloadMs = millisecondsBetween (editorClosed, unloaded);
        std::cout << "  during the lookup, closing the editor took " << closeMs << " ms, deleting the instance and "
                  << "unloading the module " << unloadMs << " ms" << std::endl;

        EXPECT_LT (closeMs, 100);
        EXPECT_LT (unloadMs, 100);

        // The lookup returns now, long after the request and the plug-in have gone: curl's
        // resolver thread runs libcurl's code to its end and leaves, and no worker of the
        // network pool is left behind.
        DeadResolver::setMode ("answer");
        EXPECT_TRUE (DeadResolver::waitFor ([poolThreadsBefore] { return countThreadsNamed ("Pool") == poolThreadsBefore; }, 3000))
            << countThreadsNamed ("Pool") - poolThreadsBefore << " threads of the network pool are still there";

        std::cout << unloadedMarker << std::endl;
    }

    /** Reads the child's output until it holds the text, the output ends or the time is up. */
    bool readUntil (juce::ChildProcess& child, juce::String& output, const juce::String& text, int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);
        char buffer[4096];

        while (! output.contains (text) && Clock::now() < end)
        {
            const auto n = child.readProcessOutput (buffer, (int) sizeof (buffer));

            if (n <= 0)
                return false;

            output += juce::String::fromUTF8 (buffer, n);
        }

        return output.contains (text);
    }
}

// Closing the editor and unloading the plug-in while its update check waits for a name server
// that never answers (run_https_tests.sh --dead-resolver) take no time, the plug-in's shutdown
// neither waits for the lookup nor leaves its pool behind, and the host exits at once after it.
// The host is a process of its own, this program again, so that its exit can be timed.
TEST (HostedDeadResolver, WindowUnloadingDuringALookupTakesNoTimeAndTheHostExitsAtOnce)
{
    VESK_REQUIRE_DEAD_RESOLVER_SANDBOX (VESK_SITE_HOST);   // loopback only, among its checks
    VESK_REQUIRE_DISPLAY();

    if (std::getenv (hostChildVariable) != nullptr)
    {
        unloadDuringALookup();
        return;
    }

    juce::ChildProcess host;

    {
        const ScopedEnvironmentVariable hostChild (hostChildVariable, "1");
        ASSERT_TRUE (host.start (commandForThisTestAgain(), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }

    juce::String output;
    const auto reachedUnload = readUntil (host, output, unloadedMarker, 60000);
    const auto unloaded = Clock::now();

    output += host.readAllProcessOutput();     // the rest, up to the host's exit
    const auto finished = host.waitForProcessToFinish (30000);
    const auto exitMs = millisecondsBetween (unloaded, Clock::now());

    std::cout << output << "  the host exited " << exitMs << " ms after the plug-in was unloaded" << std::endl;

    ASSERT_TRUE (reachedUnload);
    ASSERT_TRUE (finished);
    EXPECT_EQ (host.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << "the host's part failed";
    EXPECT_FALSE (output.contains ("Vesk1: a network job")) << "the plug-in's shutdown gave up on a network job";
    EXPECT_LT (exitMs, 500);
}

TEST (HostedStalledCheck, WindowUnloadingWhileTheUpdateCheckStallsTakesWellUnderASecond)
{
    VESK_REQUIRE_HTTPS_SANDBOX (VESK_SITE_HOST);
    ASSERT_TRUE (isIsolatedFromNetwork()) << "the test namespace reaches beyond loopback";
    VESK_REQUIRE_DISPLAY();

    ASSERT_TRUE (HttpsTestSite::setManifestMode ("stall"));
    const HttpsTestSite::RequestLog log;
    const auto manifestRequested = [&log] { return log.count ("443", "/content/plugins/Vesk1/manifest.json") == 1; };

    auto instance = HostedPlugin::create();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (isModuleMapped());

    std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    window->setTopLeftPosition (100, 100);
    window->addToDesktop (juce::ComponentPeer::windowIsTemporary);

    const auto shown = Clock::now();
    window->setVisible (true);

    ASSERT_TRUE (runUntil (manifestRequested, 10000)) << "the editor never asked for the manifest";
    const auto asked = Clock::now();

    runUntil ([] { return false; }, 300);   // the request now waits inside the stalled body

    const auto closing = Clock::now();
    instance->editorBeingDeleted (window.get());
    window.reset();
    const auto editorClosed = Clock::now();

    instance.reset();   // the last instance: JUCE shuts down and the module is unloaded
    const auto unloaded = Clock::now();

    const auto closeMs = millisecondsBetween (closing, editorClosed);
    const auto unloadMs = millisecondsBetween (editorClosed, unloaded);

    // The loader may keep the code mapped after the host has let the module go (a module that
    // defines unique symbols, or whose threads registered thread_local destructors, is never
    // unmapped); JUCE's shutdown and the module's exit have run all the same.
    std::cout << "  the check started " << millisecondsBetween (shown, asked) << " ms after the window was shown;"
              << " closing the editor took " << closeMs << " ms, deleting the instance and unloading the module "
              << unloadMs << " ms (the code " << (isModuleMapped() ? "stays mapped" : "is unmapped") << ")" << std::endl;

    // A stalled check is cancelled, not waited for; a wait of JUCE's (a second per curl step, the
    // pool's five seconds before it kills a thread) would show here.
    EXPECT_LT (closeMs + unloadMs, 1000);
}
