// The built plug-in unloaded by its host while its editor's update check is stuck on a stalled
// server: closing the editor, deleting the instance and unloading the module must not wait for
// the network. Run by run_https_tests.sh (CTest's host_https), inside private mount and network
// namespaces where the site's host is a local test server; skipped anywhere else.

#include "HostedPlugin.h"

#include "support/HttpsTestSite.h"
#include "support/MessagePump.h"
#include "support/NetworkIsolation.h"
#include "support/X11TestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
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
