// The editor's real update check, through the real manifest request, against the local test
// site of tests/services/run_https_tests.sh, in a real window. Run only through that script
// (CTest's editor_https): every test skips unless it finds itself in the private namespaces.

#include "EditorTestAccess.h"
#include "support/DeadResolver.h"
#include "support/HttpsTestSite.h"
#include "support/X11TestDisplay.h"

#include "services/BrowserLauncher.h"
#include "services/NetworkThreadPool.h"
#include "services/SiteAddress.h"
#include "services/UpdateManifestFetcher.h"

#include <chrono>
#include <iostream>

using EditorTest::EditorSession;
using EditorTestHelpers::runMessagesUntil;

namespace
{
    const char* const manifestPath = "/content/plugins/Vesk1/manifest.json";

    int millisecondsBetween (std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
    {
        return (int) std::chrono::duration_cast<std::chrono::milliseconds> (to - from).count();
    }

    struct CloseTimes
    {
        int closeMs = 0;        // the host closing the window and the editor
        int jobEndMs = 0;       // from then until the editor's job had ended
    };

    /** Closes the editor as a host does, window first, while its check is waiting on the
        network, and times the close and the end of its job (given up after five seconds).
    */
    CloseTimes closeDuringTheCheck (std::unique_ptr<EditorSession>& session,
                                    std::unique_ptr<EditorTestHelpers::DesktopWindow>& window)
    {
        const auto closing = std::chrono::steady_clock::now();
        window.reset();
        session->editor.reset();
        const auto closed = std::chrono::steady_clock::now();

        EXPECT_TRUE (runMessagesUntil ([] { return getNetworkThreadPool().getNumJobs() == 0; }, 5000));
        const auto jobEnded = std::chrono::steady_clock::now();
        EditorTest::dispatchPendingMessages();

        const CloseTimes times { millisecondsBetween (closing, closed), millisecondsBetween (closed, jobEnded) };
        std::cout << "  closing the editor took " << times.closeMs << " ms; its job ended " << times.jobEndMs
                  << " ms later" << std::endl;
        return times;
    }

    class EditorOnTheTestSite : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            VESK_REQUIRE_HTTPS_SANDBOX (SiteAddress::getHost());
            VESK_REQUIRE_DISPLAY();
        }

        void TearDown() override
        {
            HttpsTestSite::setManifestMode ("good");
        }

        /** The editor as createEditor makes it, with the real request, shown in a window. */
        void openEditor()
        {
            session = std::make_unique<EditorSession> (fetchUpdateManifest);
            window = std::make_unique<EditorTestHelpers::DesktopWindow> (*session->editor, EditorComponent::editorWidth,
                                                                         EditorComponent::editorHeight);
        }

        std::unique_ptr<EditorSession> session;
        std::unique_ptr<EditorTestHelpers::DesktopWindow> window;
        juce::StringArray opened;
        const BrowserLauncher::ScopedOverride browser { [this] (const juce::String& a) { opened.add (a); return true; } };
    };
}

TEST_F (EditorOnTheTestSite, WindowTheSitesNewerVersionLightsTheDotAndDownloadOpensItsLink)
{
    ASSERT_TRUE (HttpsTestSite::setManifestMode ("good"));
    const HttpsTestSite::RequestLog log;
    openEditor();
    auto& editor = *session->editor;

    ASSERT_TRUE (runMessagesUntil ([&editor] { return Access::updateCheckDone (editor); }, 10000))
        << "no answer; requests: " << log.linesSince().joinIntoString (" | ");

    // The download for the platform the plug-in was built for, of the three the site offers.
    const auto link = SiteAddress::getBaseAddress() + "/downloads/Vesk1-1.0.61-linux.tar.xz";
    EXPECT_TRUE (Access::updateAvailable (editor));
    EXPECT_EQ (Access::downloadUrl (editor), link);
    EXPECT_TRUE (Access::header (editor).isUpdateAvailable());
    EXPECT_EQ (log.linesSince(), juce::StringArray ("443 " + SiteAddress::getHost() + " " + manifestPath));

    // The dot opens the Update page; its one button hands the link to the browser.
    Access::header (editor).onUpdate();
    auto& modal = Access::modal (editor);
    ASSERT_TRUE (modal.isVisible());
    EXPECT_EQ (modal.getSpec().optionRows, juce::StringArray ("Update", "Settings", "About"));
    ASSERT_EQ (modal.getButtons().size(), 1);
    modal.getButtons()[0]->triggerClick();
    EditorTest::dispatchPendingMessages();

    EXPECT_EQ (opened, juce::StringArray (link));

    // Done for this editor: no second request.
    Access::timerTick (editor);
    EXPECT_EQ (log.linesSince().size(), 1);
}

TEST_F (EditorOnTheTestSite, WindowAReleaseForThisPlatformAloneIsOffered)
{
    ASSERT_TRUE (HttpsTestSite::setManifestMode ("linux-only"));
    openEditor();
    auto& editor = *session->editor;

    ASSERT_TRUE (runMessagesUntil ([&editor] { return Access::updateCheckDone (editor); }, 10000));
    ASSERT_TRUE (Access::updateAvailable (editor));

    Access::header (editor).onUpdate();
    auto& modal = Access::modal (editor);
    ASSERT_TRUE (modal.isVisible());
    ASSERT_EQ (modal.getButtons().size(), 1);
    modal.getButtons()[0]->triggerClick();
    EditorTest::dispatchPendingMessages();

    EXPECT_EQ (opened, juce::StringArray (SiteAddress::getBaseAddress() + "/downloads/Vesk1-1.0.61-linux.tar.xz"));
}

TEST_F (EditorOnTheTestSite, WindowClosingTheEditorDuringAStalledRequestEndsItPromptly)
{
    ASSERT_TRUE (HttpsTestSite::setManifestMode ("stall"));
    const HttpsTestSite::RequestLog log;
    openEditor();

    ASSERT_TRUE (runMessagesUntil ([&log] { return log.count ("443", manifestPath) == 1; }, 10000));
    runMessagesUntil ([] { return false; }, 300);   // into the stalled body
    ASSERT_TRUE (Access::updateCheckRunning (*session->editor));
    ASSERT_EQ (getNetworkThreadPool().getNumJobs(), 1);

    const auto times = closeDuringTheCheck (session, window);

    EXPECT_LT (times.closeMs, 250);
    // The watchdog sees the flag within milliseconds and curl's waits are bounded (patches/juce);
    // the margin is for a loaded machine.
    EXPECT_LT (times.jobEndMs, 1000);
    EXPECT_EQ (log.linesSince().size(), 1);
}

// The same editor when no name server answers (run_https_tests.sh --dead-resolver): closing it
// in the middle of the lookup takes no time, and its job ends at once instead of waiting for
// the name servers to give up.
TEST (EditorBehindADeadResolver, WindowClosingTheEditorDuringALookupEndsItsJobAtOnce)
{
    VESK_REQUIRE_DEAD_RESOLVER_SANDBOX (SiteAddress::getHost());
    VESK_REQUIRE_DISPLAY();
    ASSERT_TRUE (DeadResolver::setMode ("silent"));

    const auto queriesBefore = DeadResolver::countQueriesFor (SiteAddress::getHost());
    auto session = std::make_unique<EditorSession> (fetchUpdateManifest);
    auto window = std::make_unique<EditorTestHelpers::DesktopWindow> (*session->editor, EditorComponent::editorWidth,
                                                                     EditorComponent::editorHeight);

    ASSERT_TRUE (runMessagesUntil ([queriesBefore] { return DeadResolver::countQueriesFor (SiteAddress::getHost()) > queriesBefore; }, 10000))
        << "the editor never looked the site's host up";
    runMessagesUntil ([] { return false; }, 200);
    ASSERT_TRUE (Access::updateCheckRunning (*session->editor));
    ASSERT_EQ (getNetworkThreadPool().getNumJobs(), 1);

    const auto times = closeDuringTheCheck (session, window);

    EXPECT_LT (times.closeMs, 100);
    EXPECT_LT (times.jobEndMs, 100);

    // The lookup left behind returns now, on curl's resolver thread.
    DeadResolver::setMode ("answer");
    runMessagesUntil ([] { return false; }, 300);
}
