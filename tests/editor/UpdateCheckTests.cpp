// The editor's update check with a scripted site in place of the network: its answers, the
// retry schedule, the gate, the dialog's Update tab, and the job's life beside the editor's.
// The headless tests also run under ThreadSanitizer; those named Window* need a real window,
// since a check starts only while the editor is showing.

#include "EditorTestAccess.h"
#include "support/X11TestDisplay.h"

#include "services/BrowserLauncher.h"
#include "services/NetworkThreadPool.h"
#include "services/SiteAddress.h"

using EditorTest::EditorSession;
using EditorTestHelpers::runMessagesUntil;

namespace
{
    const juce::String newerLink = SiteAddress::getBaseAddress() + "/downloads/Vesk1-1.0.61.exe";

    /** Runs the message loop until the editor's check has been answered. */
    bool waitForAnswer (EditorComponent& e)
    {
        return runMessagesUntil ([&e] { return ! Access::updateCheckRunning (e); }, 5000);
    }

    /** A session whose editor asks its own scripted site; the browser is a recorder. */
    class UpdateCheck : public ::testing::Test
    {
    protected:
        UpdateCheck()
        {
            Access::stopTimers (editor());
        }

        EditorComponent& editor()       { return *session->editor; }
        EmbeddedModal& modal()          { return Access::modal (editor()); }

        void checkAndWait()
        {
            Access::submitUpdateCheck (editor());
            ASSERT_TRUE (waitForAnswer (editor())) << "the check was never answered";
        }

        ScriptedSite site;
        std::unique_ptr<EditorSession> session = std::make_unique<EditorSession> (site.source());
        juce::StringArray opened;
        const BrowserLauncher::ScopedOverride browser { [this] (const juce::String& a) { opened.add (a); return true; } };
    };

    juce::String describe (EditorComponent& e)
    {
        return juce::String ("running ") + (Access::updateCheckRunning (e) ? "yes" : "no")
             + ", done " + (Access::updateCheckDone (e) ? "yes" : "no")
             + ", update " + (Access::updateAvailable (e) ? "yes" : "no")
             + ", failures " + juce::String (Access::updateCheckFailures (e))
             + ", url '" + Access::downloadUrl (e) + "'"
             + ", dot " + (Access::header (e).isUpdateAvailable() ? "yes" : "no");
    }
}

//==============================================================================
TEST_F (UpdateCheck, EachAnswerIsStoredOrRetriedAgainstTheHeadersVersion)
{
    // The header's version is "1.0.60 Beta", which compares as 1.0.60.
    ASSERT_EQ (Access::header (editor()).getVersionText(), "1.0.60 Beta");

    const juce::String withLink = "url '" + newerLink + "'";

    const struct { const char* name; UpdateManifestInfo manifest; juce::String expected; } cases[] =
    {
        { "the same version",          ScriptedSite::manifest ("1.0.60", newerLink),
              "running no, done yes, update no, failures 0, url '', dot no" },
        { "a newer one with a link",   ScriptedSite::manifest ("1.0.61", newerLink),
              "running no, done yes, update yes, failures 0, " + withLink + ", dot yes" },
        { "a newer one without link",  ScriptedSite::manifest ("1.0.61"),
              "running no, done yes, update yes, failures 0, url '', dot yes" },
        { "an older one",              ScriptedSite::manifest ("1.0.59", newerLink),
              "running no, done yes, update no, failures 0, url '', dot no" },
        { "a longer newer one",        ScriptedSite::manifest ("1.0.60.1", newerLink),
              "running no, done yes, update yes, failures 0, " + withLink + ", dot yes" },
        { "an invalid manifest",       ScriptedSite::manifest ({}, newerLink),
              "running no, done no, update no, failures 1, url '', dot no" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        session = std::make_unique<EditorSession> (site.source());
        Access::stopTimers (editor());
        site.answer (c.manifest);

        const auto requestsBefore = site.requests();
        const auto before = juce::Time::currentTimeMillis();
        checkAndWait();
        const auto after = juce::Time::currentTimeMillis();

        EXPECT_EQ (describe (editor()), c.expected);
        EXPECT_EQ (site.requests(), requestsBefore + 1);

        if (! c.manifest.valid)
        {
            EXPECT_GE (Access::nextUpdateCheckMs (editor()), before + 5000);
            EXPECT_LE (Access::nextUpdateCheckMs (editor()), after + 5000);
        }
    }

    EXPECT_TRUE (site.ranOffTheTestThread()) << "a request ran on the message thread";
}

TEST_F (UpdateCheck, FailedChecksWaitLongerEachTimeUpToFiveMinutes)
{
    // The count before each failure decides its delay; the count stops at 64, the delay at 300 s.
    const int delays[] = { 5, 10, 20, 40, 80, 160, 300, 300, 300 };

    auto failures = 0;

    const auto failOnce = [&]
    {
        const auto before = juce::Time::currentTimeMillis();
        Access::deliver ({ juce::Component::SafePointer<EditorComponent> (&editor()), false, false, {} });
        ++failures;
        return (Access::nextUpdateCheckMs (editor()) - before) / 1000.0;
    };

    for (const auto expected : delays)
    {
        EXPECT_NEAR (failOnce(), expected, 0.5) << "failure " << failures + 1;
        EXPECT_EQ (Access::updateCheckFailures (editor()), failures);
    }

    while (failures < 70)
        EXPECT_NEAR (failOnce(), 300, 0.5) << "failure " << failures + 1;

    EXPECT_EQ (Access::updateCheckFailures (editor()), 64);
    EXPECT_FALSE (Access::updateCheckDone (editor()));

    // A success after all that ends checking and clears the count.
    Access::deliver ({ juce::Component::SafePointer<EditorComponent> (&editor()), true, false, {} });
    EXPECT_EQ (describe (editor()), "running no, done yes, update no, failures 0, url '', dot no");
}

TEST_F (UpdateCheck, AnUpdateFoundWhileTheDialogIsOpenAddsItsTabInPlaceAndDownloadOpensTheLink)
{
    editor().showModalPage (ModalPage::About);
    const EditorTestHelpers::VisibilityCounter dialogVisibility (modal());

    site.answer (ScriptedSite::manifest ("1.0.61", newerLink));
    checkAndWait();

    // About is still the page, its tab now the third; the dialog was rebuilt, not reopened.
    ASSERT_TRUE (modal().isVisible());
    EXPECT_EQ (modal().getSpec().optionRows, juce::StringArray ("Update", "Settings", "About"));
    EXPECT_EQ (modal().getSpec().selectedOption, 2);
    EXPECT_EQ (Access::currentPage (editor()), ModalPage::About);
    EXPECT_EQ (dialogVisibility.changes, 0);
    EXPECT_TRUE (Access::header (editor()).isUpdateAvailable());
    EXPECT_TRUE (Access::header (editor()).isBlinkOn());

    // The Update tab's Download hands the manifest's address to the browser.
    EditorTestHelpers::click (modal(), modal().getOptionRowBounds()[0].getCentre().toFloat());
    EXPECT_EQ (modal().getSpec().message, "A newer version of Vesk1 is available.");
    ASSERT_EQ (modal().getButtons().size(), 1);
    modal().getButtons()[0]->triggerClick();
    EditorTest::dispatchPendingMessages();

    EXPECT_EQ (opened, juce::StringArray (newerLink));
    EXPECT_FALSE (modal().isVisible());
}

//==============================================================================
// The editor's destructor raises the cancel flag and returns without waiting for the job; the
// request, which takes a while to wind down once cancelled, returns later; its answer, posted
// after the editor is gone, reaches nothing, also not a new editor in the same place.
TEST_F (UpdateCheck, AClosingEditorCancelsItsJobAndReturnsAtOnce)
{
    site.hold (300);
    Access::submitUpdateCheck (editor());
    ASSERT_TRUE (site.waitForRequests (1));

    const auto flag = Access::cancelFlag (editor());
    const auto closing = std::chrono::steady_clock::now();
    session->editor.reset();
    const auto closed = std::chrono::steady_clock::now();

    EXPECT_TRUE (flag->load());
    EXPECT_EQ (site.returned(), 0) << "the editor waited for its job";
    EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (closed - closing).count(), 250);

    // The host opens the window again on the same processor.
    session->editor = std::make_unique<EditorComponent> (session->processor, site.source());
    Access::stopTimers (editor());

    ASSERT_TRUE (site.waitForReturns (1));
    EXPECT_TRUE (site.sawCancel());
    EXPECT_GT (site.lastReturn(), closed);

    // No late answer is posted for the closed editor; the new editor is untouched.
    EXPECT_TRUE (runMessagesUntil ([] { return getNetworkThreadPool().getNumJobs() == 0; }, 5000));
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (describe (editor()), "running no, done no, update no, failures 0, url '', dot no");
    EXPECT_EQ (Access::nextUpdateCheckMs (editor()), 0);
}

// The pool's shutdown raises a running job's flag, perhaps while JUCE is deleting its message
// manager: a cancelled check posts nothing, also when its editor is still there to hear it.
TEST_F (UpdateCheck, ACancelledCheckPostsNoAnswer)
{
    site.hold();
    Access::submitUpdateCheck (editor());
    ASSERT_TRUE (site.waitForRequests (1));

    Access::cancelFlag (editor())->store (true);
    ASSERT_TRUE (site.waitForReturns (1));
    EXPECT_TRUE (runMessagesUntil ([] { return getNetworkThreadPool().getNumJobs() == 0; }, 5000));
    EditorTest::dispatchPendingMessages();

    EXPECT_EQ (describe (editor()), "running yes, done no, update no, failures 0, url '', dot no");
}

TEST_F (UpdateCheck, AnAnswerForAGoneEditorIsDropped)
{
    const UpdateCheckOutcome outcome { juce::Component::SafePointer<EditorComponent> (&editor()), true, true, newerLink };

    session->editor.reset();
    EXPECT_EQ (outcome.editor.getComponent(), nullptr);
    Access::deliver (outcome);     // nothing to reach; under the sanitizers, no use after free

    session->editor = std::make_unique<EditorComponent> (session->processor, site.source());
    Access::deliver (outcome);
    EXPECT_FALSE (Access::updateAvailable (editor()));
    EXPECT_FALSE (Access::header (editor()).isUpdateAvailable());
}

TEST_F (UpdateCheck, TwoEditorsCheckIndependently)
{
    ScriptedSite otherSite;
    EditorSession other (otherSite.source());
    Access::stopTimers (*other.editor);

    site.answer (ScriptedSite::manifest ("1.0.61", newerLink));
    otherSite.hold();

    Access::submitUpdateCheck (*other.editor);
    ASSERT_TRUE (otherSite.waitForRequests (1));
    checkAndWait();

    EXPECT_EQ (describe (editor()), "running no, done yes, update yes, failures 0, url '" + newerLink + "', dot yes");
    EXPECT_EQ (describe (*other.editor), "running yes, done no, update no, failures 0, url '', dot no");

    // Closing the first editor cancels nothing of the second.
    session.reset();
    juce::Thread::sleep (20);
    EXPECT_FALSE (otherSite.sawCancel());
    EXPECT_FALSE (Access::cancelFlag (*other.editor)->load());

    otherSite.answer (ScriptedSite::manifest ("1.0.60"));
    otherSite.release();
    ASSERT_TRUE (waitForAnswer (*other.editor));
    EXPECT_EQ (describe (*other.editor), "running no, done yes, update no, failures 0, url '', dot no");
}

TEST_F (UpdateCheck, AHiddenEditorNeverAsks)
{
    // Constructed, laid out, never shown: neither the gate nor the timer starts a check.
    Access::startUpdateCheck (editor());
    Access::timerTick (editor());
    editor().setVisible (false);
    editor().setVisible (true);
    EditorTest::dispatchPendingMessages();

    EXPECT_FALSE (editor().isShowing());
    EXPECT_EQ (site.requests(), 0);
    EXPECT_FALSE (Access::updateCheckRunning (editor()));
}

//==============================================================================
namespace
{
    /** The editor in a real window, as the user sees it: only then does a check start. */
    class UpdateCheckWindow : public UpdateCheck
    {
    protected:
        void SetUp() override
        {
            VESK_REQUIRE_DISPLAY();
        }

        void show()
        {
            window = std::make_unique<EditorTestHelpers::DesktopWindow> (editor(), EditorComponent::editorWidth,
                                                                         EditorComponent::editorHeight);
            ASSERT_TRUE (editor().isShowing());
        }

        /** The next allowed check, in seconds from now. */
        double secondsToNextCheck()
        {
            return (double) (Access::nextUpdateCheckMs (editor()) - juce::Time::currentTimeMillis()) / 1000.0;
        }

        /** The clock reaching the time of the next allowed check. */
        void letTheRetryFallDue()
        {
            Access::setNextUpdateCheckMs (editor(), juce::Time::currentTimeMillis());
        }

        std::unique_ptr<EditorTestHelpers::DesktopWindow> window;
    };
}

TEST_F (UpdateCheckWindow, WindowShowingStartsACheckAndTheGateKeepsItToOne)
{
    site.hold();
    show();

    // One request at once on showing, none more while it runs.
    ASSERT_TRUE (site.waitForRequests (1));
    EXPECT_TRUE (Access::updateCheckRunning (editor()));
    Access::timerTick (editor());
    editor().setVisible (false);
    editor().setVisible (true);
    Access::startUpdateCheck (editor());
    EXPECT_EQ (site.requests(), 1);

    // The answer (no newer version) ends checking: neither the timer nor showing asks again.
    site.answer (ScriptedSite::manifest ("1.0.60"));
    site.release();
    ASSERT_TRUE (waitForAnswer (editor()));
    EXPECT_TRUE (Access::updateCheckDone (editor()));

    Access::timerTick (editor());
    editor().setVisible (false);
    editor().setVisible (true);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (site.requests(), 1);
}

TEST_F (UpdateCheckWindow, WindowWithoutAVersionTextTheSiteIsNeverAsked)
{
    PluginHeaderTestAccess::setVersionText (Access::header (editor()), " ");
    show();
    Access::timerTick (editor());
    EditorTest::dispatchPendingMessages();

    EXPECT_TRUE (Access::updateCheckDone (editor()));
    EXPECT_FALSE (Access::updateCheckRunning (editor()));
    EXPECT_EQ (site.requests(), 0);
}

// The site unreachable: the timer asks again once each delay has passed, never before it, and
// showing the window again asks at once without resetting the count.
TEST_F (UpdateCheckWindow, WindowFailedChecksAreRetriedByTheTimerWhenTheirDelayHasPassed)
{
    show();
    ASSERT_TRUE (waitForAnswer (editor()));
    ASSERT_EQ (site.requests(), 1);
    EXPECT_NEAR (secondsToNextCheck(), 5.0, 0.5);

    Access::timerTick (editor());
    EXPECT_EQ (site.requests(), 1) << "asked again before the delay had passed";

    letTheRetryFallDue();
    Access::timerTick (editor());
    ASSERT_TRUE (site.waitForRequests (2));
    ASSERT_TRUE (waitForAnswer (editor()));
    EXPECT_NEAR (secondsToNextCheck(), 10.0, 0.5);

    Access::timerTick (editor());
    EXPECT_EQ (site.requests(), 2);

    // Hidden and shown again after two failures: a check at once, and the third delay after it.
    editor().setVisible (false);
    editor().setVisible (true);
    ASSERT_TRUE (site.waitForRequests (3));
    ASSERT_TRUE (waitForAnswer (editor()));
    EXPECT_EQ (Access::updateCheckFailures (editor()), 3);
    EXPECT_NEAR (secondsToNextCheck(), 20.0, 0.5);
}

// As in a host: the plug-in wrapper puts the visible editor into its own window, which is shown
// only afterwards; the editor's own visibility never changes then, and the check must still
// start at once rather than on a later timer tick.
TEST_F (UpdateCheckWindow, WindowShownThroughItsParentTheEditorAsksAtOnce)
{
    juce::Component wrapper;
    wrapper.setSize (EditorComponent::editorWidth, EditorComponent::editorHeight);
    wrapper.addAndMakeVisible (editor());
    ASSERT_FALSE (editor().isShowing());

    wrapper.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    wrapper.setVisible (true);
    ASSERT_TRUE (editor().isShowing());

    EXPECT_TRUE (site.waitForRequests (1, 1000)) << "no check on becoming showing";
    ASSERT_TRUE (waitForAnswer (editor()));

    // The host hides its window and shows it again: a check at once, the failure's delay skipped.
    wrapper.setVisible (false);
    ASSERT_FALSE (editor().isShowing());
    EXPECT_EQ (site.requests(), 1);

    wrapper.setVisible (true);
    EXPECT_TRUE (site.waitForRequests (2, 1000)) << "no check on showing again";
    ASSERT_TRUE (waitForAnswer (editor()));
    EXPECT_EQ (Access::updateCheckFailures (editor()), 2);

    wrapper.removeChildComponent (&editor());
}
