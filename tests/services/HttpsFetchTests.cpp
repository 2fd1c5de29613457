// The manifest request over real HTTPS, against the local test site of run_https_tests.sh
// (tests/services/https_test_server.py), through JUCE's curl stream exactly as the plug-in
// makes it. Run only through that script: every test skips unless it finds itself in the
// private network namespace, whose only interface is the loopback one.

#include "services/LambdaThreadPoolJob.h"
#include "services/NetworkThreadPool.h"
#include "services/SiteAddress.h"
#include "services/UpdateManifestFetcher.h"
#include "support/DeadResolver.h"
#include "support/HttpsTestSite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iostream>
#include <thread>

namespace
{
    using HttpsTestSite::RequestLog;

    juce::String onSite (const juce::String& path, int port = 443)
    {
        return "https://" + SiteAddress::getHost() + (port != 443 ? ":" + juce::String (port) : juce::String()) + path;
    }

    int millisecondsSince (std::chrono::steady_clock::time_point start)
    {
        return (int) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    }

    class HttpsFetch : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            VESK_REQUIRE_HTTPS_SANDBOX (SiteAddress::getHost());
        }

        const std::atomic<bool> notCancelled { false };
    };

    //==============================================================================
    TEST_F (HttpsFetch, ReadsTheManifestAtItsAddress)
    {
        const RequestLog log;
        const auto info = fetchUpdateManifest (notCancelled);

        EXPECT_TRUE (info.valid);
        EXPECT_EQ (info.latestVersion, "1.0.61");
        EXPECT_EQ (info.downloadUrl, SiteAddress::getBaseAddress() + "/downloads/Vesk1-1.0.61-linux.tar.xz")
            << "the download for the platform this plug-in was built for";

        const auto lines = log.linesSince();
        ASSERT_EQ (lines.size(), 1);
        EXPECT_EQ (lines[0], "443 " + SiteAddress::getHost() + " /content/plugins/Vesk1/manifest.json");
    }

    TEST_F (HttpsFetch, AReleaseForThisPlatformAloneHasItsLink)
    {
        const auto info = fetchUpdateManifestFrom (onSite ("/t/linux-only"), notCancelled);

        EXPECT_TRUE (info.valid);
        EXPECT_EQ (info.downloadUrl, SiteAddress::getBaseAddress() + "/downloads/Vesk1-1.0.61-linux.tar.xz");
    }

    struct RouteCase
    {
        const char* path;
        bool valid;
        int requests;   // requests the fetch makes, redirects included
    };

    const RouteCase routeCases[] = {
        { "/t/good",                   true,  1 },
        { "/t/redirect-same",          true,  3 },   // a relative and an absolute redirect on the site
        { "/t/chain/5",                true,  6 },   // five redirects are followed...
        { "/t/chain/6",                false, 6 },   // ...a sixth is not
        { "/t/404",                    false, 1 },   // these bodies hold a good manifest
        { "/t/500",                    false, 1 },
        { "/t/empty",                  false, 1 },
        { "/t/big",                    false, 1 },   // a good manifest of 2 MiB, cut at the cap
        { "/t/truncated",              false, 1 },
        { "/t/nested",                 false, 1 },   // good but for 6000 levels of brackets
        { "/t/redirect-http",          false, 1 },
        { "/t/redirect-other",         false, 1 },
        { "/t/redirect-userinfo",      false, 1 },
        { "/t/redirect-no-location",   false, 1 },
    };

    TEST_F (HttpsFetch, EachRouteGivesTheExpectedRecord)
    {
        for (const auto& c : routeCases)
        {
            const RequestLog log;
            const auto info = fetchUpdateManifestFrom (onSite (c.path), notCancelled);

            EXPECT_EQ (info.valid, c.valid) << c.path;
            EXPECT_EQ (log.linesSince().size(), c.requests) << c.path << ": " << log.linesSince().joinIntoString (" | ");
            EXPECT_TRUE (log.stayedOnTheSite (SiteAddress::getHost())) << c.path << ": " << log.linesSince().joinIntoString (" | ");

            if (c.valid)
            {
                EXPECT_EQ (info.latestVersion, "1.0.61") << c.path;
            }
        }
    }

    TEST_F (HttpsFetch, RefusesCertificatesThatDoNotProveTheSite)
    {
        for (const auto port : { 8443,      // from the trusted test CA, for another name
                                 9443 })    // for the site's host, from a CA nobody trusts
        {
            const RequestLog log;
            EXPECT_FALSE (fetchUpdateManifestFrom (onSite ("/t/good", port), notCancelled).valid) << port;
            EXPECT_EQ (log.count (juce::String (port), "/"), 0) << port << ": the request was sent";
        }
    }

    TEST_F (HttpsFetch, RequestsNothingOffTheSiteOrWhenCancelled)
    {
        const RequestLog log;
        const std::atomic<bool> cancelled { true };

        EXPECT_FALSE (fetchUpdateManifest (cancelled).valid);
        EXPECT_FALSE (fetchUpdateManifestFrom ("https://other.example/t/good", notCancelled).valid);
        EXPECT_FALSE (fetchUpdateManifestFrom ("http://" + SiteAddress::getHost() + "/t/good", notCancelled).valid);
        EXPECT_EQ (log.linesSince().size(), 0);
    }

    //==============================================================================
    TEST_F (HttpsFetch, SlowServersEndAtTheDeadlines)
    {
        // A server that stalls after a few bytes, one that trickles 200 bytes a second (its
        // manifest would take 20 s), and one that never answers: run side by side.
        struct Slow { const char* path; int limitMs; };
        const Slow slow[] = { { "/t/stall", manifestReadLimitMs },
                              { "/t/trickle", manifestReadLimitMs },
                              { "/t/silent", manifestConnectTimeoutMs } };

        std::vector<std::future<std::pair<bool, int>>> runs;

        for (const auto& s : slow)
            runs.push_back (std::async (std::launch::async, [this, path = s.path]
            {
                const auto start = std::chrono::steady_clock::now();
                const auto valid = fetchUpdateManifestFrom (onSite (path), notCancelled).valid;
                return std::make_pair (valid, millisecondsSince (start));
            }));

        for (size_t i = 0; i < runs.size(); ++i)
        {
            const auto [valid, elapsed] = runs[i].get();
            std::cout << "  " << slow[i].path << ": ended after " << elapsed << " ms" << std::endl;

            EXPECT_FALSE (valid) << slow[i].path;
            EXPECT_GE (elapsed, slow[i].limitMs - 100) << slow[i].path;
            // The watchdog cancels at the deadline; the stream notices within one bounded wait.
            EXPECT_LT (elapsed, slow[i].limitMs + 1000) << slow[i].path;
        }
    }

    TEST_F (HttpsFetch, CancellingReturnsPromptly)
    {
        // Cancelled while reading a stalled body, and while waiting for an answer.
        for (auto* path : { "/t/stall", "/t/silent" })
        {
            std::atomic<bool> cancel { false };
            std::chrono::steady_clock::time_point raisedAt;

            std::thread closingEditor ([&]
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (700));
                raisedAt = std::chrono::steady_clock::now();
                cancel = true;
            });

            const auto valid = fetchUpdateManifestFrom (onSite (path), cancel).valid;
            const auto returnedAt = std::chrono::steady_clock::now();
            closingEditor.join();

            const auto afterCancel = (int) std::chrono::duration_cast<std::chrono::milliseconds> (returnedAt - raisedAt).count();
            std::cout << "  " << path << ": returned " << afterCancel << " ms after the cancel flag was raised" << std::endl;

            EXPECT_FALSE (valid) << path;
            EXPECT_GE (afterCancel, 0) << path << ": returned before the cancel";
            // The stream's waits are bounded (patches/juce), so a cancel ends a blocked read
            // within a few tens of milliseconds; the margin is for a loaded machine.
            EXPECT_LT (afterCancel, 500) << path;
        }
    }
}

//==============================================================================
// Names looked up at a name server that never answers (run_https_tests.sh --dead-resolver), as
// behind a firewall that drops DNS: the C library waits 5 s per try, twice. Neither the cancel
// flag nor the deadlines may wait for that.
namespace
{
    class DeadResolverFetch : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            VESK_REQUIRE_DEAD_RESOLVER_SANDBOX (SiteAddress::getHost());
            ASSERT_TRUE (DeadResolver::setMode ("silent"));
            queriesBefore = DeadResolver::countQueriesFor (SiteAddress::getHost());
        }

        void TearDown() override
        {
            // The lookups left running on curl's resolver threads return now, in libcurl's
            // code, long after their requests ended; the process must take that in its stride.
            DeadResolver::setMode ("answer");
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
        }

        /** Waits until the site's name has been asked for: the lookup is under way. */
        bool lookupStarted() const
        {
            return DeadResolver::waitFor ([this] { return DeadResolver::countQueriesFor (SiteAddress::getHost()) > queriesBefore; }, 3000);
        }

        int queriesBefore = 0;
    };

    TEST_F (DeadResolverFetch, ACancelledFetchReturnsWithinAFewMillisecondsOfTheFlag)
    {
        std::atomic<bool> cancel { false };
        const auto start = std::chrono::steady_clock::now();
        auto fetch = std::async (std::launch::async, [&cancel] { return fetchUpdateManifest (cancel); });

        ASSERT_TRUE (lookupStarted());
        std::this_thread::sleep_until (start + std::chrono::milliseconds (200));

        const auto cancelled = std::chrono::steady_clock::now();
        cancel = true;
        const auto returned = fetch.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
        const auto took = millisecondsSince (cancelled);
        std::cout << "  cancelled 200 ms into the lookup, the fetch returned " << took << " ms later" << std::endl;

        ASSERT_TRUE (returned);
        EXPECT_FALSE (fetch.get().valid);
        EXPECT_LT (took, 100);
    }

    TEST_F (DeadResolverFetch, AnUncancelledFetchEndsByItsDeadline)
    {
        const std::atomic<bool> notCancelled { false };
        const auto start = std::chrono::steady_clock::now();
        const auto info = fetchUpdateManifest (notCancelled);
        const auto took = millisecondsSince (start);
        std::cout << "  the fetch gave up after " << took << " ms (deadline " << manifestConnectTimeoutMs << " ms)" << std::endl;

        EXPECT_FALSE (info.valid);
        EXPECT_GT (DeadResolver::countQueriesFor (SiteAddress::getHost()), queriesBefore);
        EXPECT_LT (took, manifestConnectTimeoutMs + 300);
    }

    // What the module's shutdown does: the pool stops its jobs and goes, without waiting for the
    // lookup, without setting a stuck worker aside, and without calling it stuck.
    TEST_F (DeadResolverFetch, TheNetworkPoolStopsAtOnceDuringALookup)
    {
        const DeadResolver::ScopedLogCapture log;
        auto flag = std::make_shared<std::atomic<bool>> (false);
        auto returned = std::make_shared<std::atomic<bool>> (false);   // outlives a job that this test gives up on

        getNetworkThreadPool().addJob (new LambdaThreadPoolJob ([flag, returned]
                                                                {
                                                                    fetchUpdateManifest (*flag);
                                                                    *returned = true;
                                                                }, flag), true);
        ASSERT_TRUE (lookupStarted());

        const auto stopping = std::chrono::steady_clock::now();
        const auto stopped = destroyNetworkThreadPool();
        const auto took = millisecondsSince (stopping);
        std::cout << "  the pool stopped in " << took << " ms" << std::endl;

        EXPECT_TRUE (stopped);
        EXPECT_TRUE (*returned);
        EXPECT_FALSE (hasNetworkThreadPool());
        EXPECT_LT (took, 100);
        EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("; ");
    }
}
