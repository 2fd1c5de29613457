/*
 * Tests the editor's embedded dialog: how page numbers map to tab rows with and without an Update
 * tab, opening pages from the header, switching tabs in place, closing by button or key, the
 * Download action, and the tooltip switch with its saved setting. The DialogPages fixture deletes
 * the settings file before it builds an EditorSession and again after destroying it, so no test
 * sees a setting left by another. It also replaces the browser launcher with a lambda that records
 * each address in `opened`, so no browser is ever started. Its helpers deliver keys and clicks the
 * way the window would: keys go to the dialog first and reach the editor only if the dialog does
 * not use them.
 */
#include "EditorTestAccess.h"

#include "services/BrowserLauncher.h"
#include "services/SettingsFile.h"
#include "ui/editor/ModalPages.h"
#include "ui/editor/TooltipSettingControl.h"
#include "ui/lookandfeel/ThemeColours.h"

using EditorTest::EditorSession;
using EditorTestHelpers::click;
using EditorTestHelpers::leftButton;
using EditorTestHelpers::mouseEvent;
using EditorTestHelpers::rightButton;

namespace
{
    // The dialog's texts are compared exactly with the shown page message, so any change to the
    // dialog's wording must be mirrored here.
    const juce::String aboutText ("One-knob build-up effect for filter, noise, space, and width.\n\nVersion 1.0.60 Beta");
    const juce::String updateText ("A newer version of Vesk1 is available.");
    // Passed in as the update's address and expected back verbatim in `opened`; it is only
    // recorded, never fetched.
    const juce::String downloadAddress ("https://www.qirena-audio.com/downloads/Vesk1-1.0.61.zip");

    /** An editor with the settings file of this test process cleared around it, and a recorder
        in place of the browser.
    */
    class DialogPages : public ::testing::Test
    {
    protected:
        // The settings file is deleted before the session exists, so the new editor starts from no
        // saved tooltip setting. The members are built before this body runs, so the browser
        // override is already in place when the editor is created.
        DialogPages()
        {
            getSettingsFile().deleteFile();
            session = std::make_unique<EditorSession>();
        }

        // The session is destroyed first and the file deleted after it, so the file is removed
        // once the editor is gone.
        ~DialogPages() override
        {
            session.reset();
            getSettingsFile().deleteFile();
        }

        EditorComponent& editor()       { return *session->editor; }
        EmbeddedModal& modal()          { return Access::modal (editor()); }
        // Read afresh on every call, because switching tabs or finding an update rebuilds the spec
        // in place.
        const ModalSpec& page()         { return modal().getSpec(); }

        // The old editor is destroyed before the new one is built on the same processor, so only
        // one editor exists at a time and the new one reads the settings file anew.
        void reopenEditor()
        {
            session->editor.reset();
            session->editor = std::make_unique<EditorComponent> (session->processor, ScriptedSite::offline());
        }

        /** A key as the window delivers it: to the dialog, which holds the focus, and on to the
            editor when the dialog does not use it.
        */
        void pressKey (int keyCode)
        {
            const juce::KeyPress key (keyCode);

            // keyPressed returns true when the dialog used the key; only a false result passes the
            // key on to the editor.
            if (! modal().keyPressed (key))
                editor().keyPressed (key);
        }

        void clickTab (int row)
        {
            // An ASSERT inside a void helper ends only this helper; the calling test goes on and
            // reports the failure.
            ASSERT_LT (row, modal().getOptionRowBounds().size());
            // The click lands in the centre of the row's bounds, with press and release at the
            // same point, so the dialog sees one complete click.
            const auto centre = modal().getOptionRowBounds()[row].getCentre().toFloat();
            modal().mouseDown (mouseEvent (modal(), centre, leftButton()));
            modal().mouseUp (mouseEvent (modal(), centre, leftButton()));
        }

        void clickButton (const juce::String& text)
        {
            // The first button whose text matches is clicked; a missing button is recorded as a
            // non-fatal failure and the test continues.
            for (auto* b : modal().getButtons())
            {
                if (b->getButtonText() == text)
                {
                    click (*b, b->getLocalBounds().getCentre().toFloat());
                    return;
                }
            }

            ADD_FAILURE() << "no button " << text;
        }

        juce::StringArray buttonTexts()
        {
            juce::StringArray texts;

            for (auto* b : modal().getButtons())
                texts.add (b->getButtonText());

            return texts;
        }

        TooltipSettingControl* tooltipSwitch()
        {
            // Yields nullptr when the page has no content component, as on About, or when its
            // content is of another type.
            return dynamic_cast<TooltipSettingControl*> (modal().getContent());
        }

        std::unique_ptr<EditorSession> session;
        juce::StringArray opened;
        // The override lasts as long as the fixture. Returning true reports a successful open, and
        // the address is stored so tests can check what would have been opened.
        BrowserLauncher::ScopedOverride browser { [this] (const juce::String& address) { opened.add (address); return true; } };
    };
}

//==============================================================================
TEST (ModalPageNumbers, TabsPagesAndNormalisation)
{
    // Without an update there are two tabs; with one, Update is prepended as row 0.
    EXPECT_EQ (makeModalTabNames (false), juce::StringArray ("Settings", "About"));
    EXPECT_EQ (makeModalTabNames (true), juce::StringArray ("Update", "Settings", "About"));

    // Each row gives page, update flag and expected tab; with an update, Settings moves from row 0
    // to row 1 and About from 1 to 2.
    const struct { int page; bool update; int tab; } tabs[] =
    {
        { ModalPage::Settings, false, 0 }, { ModalPage::About, false, 1 },
        { ModalPage::Update, true, 0 }, { ModalPage::Settings, true, 1 }, { ModalPage::About, true, 2 },
    };

    for (const auto& t : tabs)
    {
        SCOPED_TRACE (juce::String (t.page) + (t.update ? " with update" : ""));
        EXPECT_EQ (modalPageToTabIndex (t.page, t.update), t.tab);

        // Every tab leads back to its page, whatever the row.
        EXPECT_EQ (modalTabIndexToPage (t.tab, t.update), t.page);
        // The row's name must match its page, so the names array and the index mapping agree.
        EXPECT_EQ (makeModalTabNames (t.update)[t.tab], t.page == ModalPage::Update ? "Update" : (t.page == ModalPage::About ? "About" : "Settings"));
    }

    // Out-of-range rows are clamped: a negative row gives Settings even when Update is row 0, and
    // a row past the end gives About.
    EXPECT_EQ (modalTabIndexToPage (-3, true), ModalPage::Settings);
    EXPECT_EQ (modalTabIndexToPage (9, false), ModalPage::About);

    // Numbers up to 2 become 1, 3 and every number from 5 upward become 3, and 4 is kept only when
    // an update is known, otherwise it becomes 1.
    const struct { int page; int withoutUpdate, withUpdate; } numbers[] =
    {
        { -100, 1, 1 }, { -1, 1, 1 }, { 0, 1, 1 }, { 1, 1, 1 }, { 2, 1, 1 },
        { 3, 3, 3 }, { 4, 1, 4 }, { 5, 3, 3 }, { 100, 3, 3 },
    };

    for (const auto& n : numbers)
    {
        SCOPED_TRACE (n.page);
        EXPECT_EQ (normaliseModalPage (n.page, false), n.withoutUpdate);
        EXPECT_EQ (normaliseModalPage (n.page, true), n.withUpdate);
    }
}

//==============================================================================
TEST_F (DialogPages, TheLogoOpensSettingsAndTheTabsSwitchPagesInPlace)
{
    // The header's menu callback is called directly, in place of a mouse click on the logo.
    Access::header (editor()).onMenu();

    ASSERT_TRUE (modal().isVisible());
    EXPECT_EQ (page().title, "Vesk1");
    EXPECT_EQ (page().message, "Tooltips");
    EXPECT_EQ (page().optionRows, juce::StringArray ("Settings", "About"));
    EXPECT_EQ (page().selectedOption, 0);
    EXPECT_EQ (buttonTexts(), juce::StringArray ("Done"));
    // ASSERT stops the test here so the next line never dereferences a null switch.
    ASSERT_NE (tooltipSwitch(), nullptr);
    // A 28 pixel row puts the switch's segments at top 0, the layout used by the switch tests
    // below.
    EXPECT_EQ (tooltipSwitch()->getHeight(), 28);

    // Counts the dialog's visibility changes from here on; a count of zero at the end proves that
    // tabs rebuild the page without hiding it.
    const EditorTestHelpers::VisibilityCounter visibility (modal());

    clickTab (1);
    EXPECT_EQ (page().message, aboutText);
    EXPECT_EQ (page().selectedOption, 1);
    // The About page carries no content component, so the switch is gone.
    EXPECT_EQ (modal().getContent(), nullptr);
    // The editor records which page is shown, and tab clicks update that record.
    EXPECT_EQ (Access::currentPage (editor()), ModalPage::About);

    clickTab (0);
    EXPECT_EQ (page().message, "Tooltips");
    EXPECT_NE (tooltipSwitch(), nullptr);

    // Rebuilt in place each time, never closed in between.
    EXPECT_EQ (visibility.changes, 0);
    EXPECT_TRUE (modal().isVisible());
}

// Without a known update, a request for Update falls back to Settings, and any number from 5
// upward opens About.
TEST_F (DialogPages, PageNumbersOpenTheirPages)
{
    const struct { int request; juce::String message; } cases[] =
    {
        { ModalPage::defaultPage, "Tooltips" }, { ModalPage::Update, "Tooltips" }, { 0, "Tooltips" },
        { ModalPage::About, aboutText }, { 5, aboutText }, { 100, aboutText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        editor().showModalPage (c.request);
        EXPECT_EQ (page().message, c.message);
        // Closing between cases makes each showModalPage open the dialog afresh rather than switch
        // tabs.
        modal().finish (0);
    }
}

TEST_F (DialogPages, DoneEscapeAndReturnOnlyCloseSettingsAndAbout)
{
    for (const auto pageNumber : { ModalPage::Settings, ModalPage::About })
    {
        // way 0 clicks Done, 1 presses Escape, 2 presses Return.
        for (const auto way : { 0, 1, 2 })
        {
            SCOPED_TRACE (juce::String (pageNumber) + " " + juce::String (way));
            editor().showModalPage (pageNumber);

            if (way == 0)
                clickButton ("Done");
            else
                pressKey (way == 1 ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey);

            EXPECT_FALSE (modal().isVisible());
        }
    }

    // Closing changes nothing: no address is opened, tooltips stay on and no settings file is
    // written.
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_TRUE (Access::tooltipsEnabled (editor()));
    EXPECT_FALSE (getSettingsFile().exists());
}

//==============================================================================
TEST_F (DialogPages, AnUpdateAddsItsTabEvenToTheOpenDialog)
{
    editor().showModalPage (ModalPage::Settings);
    const EditorTestHelpers::VisibilityCounter visibility (modal());

    // The update arrives while Settings is open.
    Access::setUpdateFound (editor(), true, downloadAddress);

    // Settings stays shown, its tab now the second.
    EXPECT_EQ (page().optionRows, juce::StringArray ("Update", "Settings", "About"));
    // The selection moves to row 1 to stay on Settings, because Update now occupies row 0.
    EXPECT_EQ (page().selectedOption, 1);
    EXPECT_EQ (page().message, "Tooltips");
    EXPECT_TRUE (Access::header (editor()).isUpdateAvailable());

    clickTab (0);
    EXPECT_EQ (page().message, updateText);
    EXPECT_EQ (page().selectedOption, 0);
    // The Update page offers Download alone, with no Done button.
    EXPECT_EQ (buttonTexts(), juce::StringArray ("Download"));

    clickTab (2);
    EXPECT_EQ (page().message, aboutText);
    // Neither the new tab nor the page switches closed the dialog.
    EXPECT_EQ (visibility.changes, 0);

    // The update known no more: the open Update page falls back to Settings.
    clickTab (0);
    // The update is withdrawn while its own page is shown.
    Access::setUpdateFound (editor(), false, {});
    EXPECT_EQ (page().optionRows, juce::StringArray ("Settings", "About"));
    EXPECT_EQ (page().message, "Tooltips");
    EXPECT_FALSE (Access::header (editor()).isUpdateAvailable());

    // A closed dialog is not opened by the news.
    modal().finish (0);
    Access::setUpdateFound (editor(), true, downloadAddress);
    // News of an update changes the tabs but leaves a closed dialog closed.
    EXPECT_FALSE (modal().isVisible());
}

TEST_F (DialogPages, DownloadAndReturnOpenTheAddressEscapeNever)
{
    // The ways here differ from the Done test: 0 clicks Download, 1 presses Return, 2 presses
    // Escape. An address is opened only by Download or Return with a non-empty address, but every
    // way closes the dialog.
    const struct { const char* name; juce::String url; int way; bool opens; } cases[] =
    {
        { "Download",                  downloadAddress, 0, true },
        { "Return",                    downloadAddress, 1, true },
        { "Escape",                    downloadAddress, 2, false },
        { "Download without address",  {},              0, false },
        { "Return without address",    {},              1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared for each case, so the comparison sees only this case's opens.
        opened.clear();
        // An empty url still marks an update as found, which keeps the Update page available.
        Access::setUpdateFound (editor(), true, c.url);
        editor().showModalPage (ModalPage::Update);
        ASSERT_EQ (page().message, updateText);

        if (c.way == 0)
            clickButton ("Download");
        else
            pressKey (c.way == 1 ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey);

        EXPECT_FALSE (modal().isVisible());
        EXPECT_EQ (opened, c.opens ? juce::StringArray (c.url) : juce::StringArray());
    }

    // The dot opens the Update page directly.
    Access::header (editor()).onUpdate();
    EXPECT_EQ (page().message, updateText);
}

//==============================================================================
TEST (TooltipSwitch, ClicksSwitchOnlyFromTheInactiveSegmentWithTheLeftButton)
{
    // In a 28 pixel row, x 32 falls in the on segment, 100 in the off segment and 66 in the gap
    // between them; y 30 lies below both.
    const juce::Point<float> on { 32.0f, 14.0f }, off { 100.0f, 14.0f }, gap { 66.0f, 14.0f }, below { 32.0f, 30.0f };

    const struct
    {
        const char* name;
        bool start;
        juce::Point<float> press, release;
        juce::ModifierKeys buttons;
        const char* calls;
        bool end;
    }
    // calls logs each callback value and end is the final state. Only a left-button press and
    // release inside the same inactive segment fire the callback.
    cases[] =
    {
        { "on, click off",                  true,  off, off, leftButton(),  "false", false },
        { "off, click on",                  false, on,  on,  leftButton(),  "true",  true },
        { "on, click on",                   true,  on,  on,  leftButton(),  "",      true },
        { "press on, release off",          true,  on,  off, leftButton(),  "",      true },
        { "press off, release on",          true,  off, on,  leftButton(),  "",      true },
        { "press off, release in the gap",  true,  off, gap, leftButton(),  "",      true },
        { "press off, release below",       true,  off, below, leftButton(), "",     true },
        { "right click on off",             true,  off, off, rightButton(), "",      true },
        { "press in the gap",               true,  gap, off, leftButton(),  "",      true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray calls;
        // The callback appends each reported state, so an empty log means it was never called.
        TooltipSettingControl control (c.start, [&calls] (bool state) { calls.add (state ? "true" : "false"); });
        control.setBounds (0, 0, 300, 28);

        control.mouseDown (mouseEvent (control, c.press, c.buttons));
        // Press and release are sent directly, so the press point and the release point can
        // differ.
        control.mouseUp (mouseEvent (control, c.release, c.buttons));

        EXPECT_EQ (calls.joinIntoString (", "), c.calls);
        EXPECT_EQ (control.isOn(), c.end);

        // The press is forgotten: a release alone does nothing.
        control.mouseUp (mouseEvent (control, c.release, c.buttons));
        EXPECT_EQ (calls.joinIntoString (", "), c.calls);
    }
}

TEST (TooltipSwitch, SegmentsStayLeftAndCentreVerticallyInTheirRow)
{
    // Segments are 28 pixels high and centred by integer halving: (40 - 28) / 2 = 6 and (41 - 28)
    // / 2 = 6 (6.5, rounded down). Rows of 28 pixels or less keep top 0.
    const struct { int height; int top; } rows[] = { { 28, 0 }, { 40, 6 }, { 41, 6 }, { 20, 0 }, { 0, 0 } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.height);
        TooltipSettingControl control (true, nullptr);
        control.setBounds (0, 0, 400, r.height);

        // Segment 0 spans x 0 to 63, the gap 64 to 67 and segment 1 68 to 131; nothing lies right
        // of 131. Rows of 20 and 0 pixels still expect hits at y 27, so hit testing follows the
        // segment layout and not the component's height.
        EXPECT_EQ (control.getSegmentAt ({ 0, r.top }), 0);
        EXPECT_EQ (control.getSegmentAt ({ 63, r.top + 27 }), 0);
        EXPECT_EQ (control.getSegmentAt ({ 64, r.top }), -1);
        EXPECT_EQ (control.getSegmentAt ({ 67, r.top }), -1);
        EXPECT_EQ (control.getSegmentAt ({ 68, r.top }), 1);
        EXPECT_EQ (control.getSegmentAt ({ 131, r.top }), 1);
        EXPECT_EQ (control.getSegmentAt ({ 132, r.top }), -1);
        EXPECT_EQ (control.getSegmentAt ({ 10, r.top - 1 }), -1);
        EXPECT_EQ (control.getSegmentAt ({ 10, r.top + 28 }), -1);
    }

    // Before the first layout there is nothing to hit and nothing to draw.
    TooltipSettingControl unplaced (true, nullptr);
    // With no bounds set yet, no point lies in a segment.
    EXPECT_EQ (unplaced.getSegmentAt ({ 0, 0 }), -1);
    const auto image = UiTestHelpers::paintWith (140, 40, juce::Colours::black, [&] (juce::Graphics& g) { unplaced.paint (g); });
    // Painting onto a black 140 by 40 image leaves no pixel other than black.
    EXPECT_TRUE (UiTestHelpers::inkBounds (image, juce::Colours::black).isEmpty());
}

TEST (TooltipSwitch, ACallbackThatDeletesTheSwitchIsSafe)
{
    // What happens when the owner rebuilds the page from the callback: the switch is gone
    // before the click's handling returns (AddressSanitizer watches the rest).
    std::unique_ptr<TooltipSettingControl> control;
    bool called = false;

    // The callback destroys the control that is running it by resetting its owning pointer during
    // mouseUp.
    control = std::make_unique<TooltipSettingControl> (true, [&] (bool) { control.reset(); called = true; });
    // A raw pointer is kept because `control` is null once the callback has run.
    auto* raw = control.get();
    // A width of 132 just covers both segments.
    raw->setBounds (0, 0, 132, 28);

    const juce::Point<float> off { 100.0f, 14.0f };
    raw->mouseDown (mouseEvent (*raw, off, leftButton()));
    raw->mouseUp (mouseEvent (*raw, off, leftButton()));

    EXPECT_TRUE (called);
    // The callback ran and the owning pointer is empty; the rest of mouseUp must not touch the
    // destroyed control.
    EXPECT_EQ (control, nullptr);
}

TEST_F (DialogPages, SwitchingTheHelpOffActsAtOnceAndSurvivesANewEditor)
{
    // Taken before any rebuild; it is checked again only before reopenEditor replaces the editor.
    auto& controller = Access::hoverInfoController (editor());
    editor().showModalPage (ModalPage::Settings);
    ASSERT_NE (tooltipSwitch(), nullptr);
    EXPECT_TRUE (tooltipSwitch()->isOn());

    const juce::Point<float> off { 100.0f, 14.0f };
    click (*tooltipSwitch(), off);

    EXPECT_FALSE (tooltipSwitch()->isOn());
    EXPECT_FALSE (Access::tooltipsEnabled (editor()));
    EXPECT_FALSE (controller.areTooltipsEnabled());
    // The setting is written at once as exactly this JSON text.
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": false})");

    // A second click on the active segment writes nothing.
    ASSERT_TRUE (getSettingsFile().deleteFile());
    click (*tooltipSwitch(), off);
    EXPECT_FALSE (getSettingsFile().exists());
    // The file is restored so the rebuilt page and the reopened editor have an off setting to
    // read.
    ASSERT_TRUE (writeTooltipsSetting (false));

    // The switch made for a rebuilt page shows the setting.
    Access::setUpdateFound (editor(), true, {});
    EXPECT_FALSE (tooltipSwitch()->isOn());

    // Closed and opened again: still off, in the help and on the page.
    modal().finish (0);
    EXPECT_FALSE (controller.areTooltipsEnabled());
    // The new editor gets its setting from the file alone.
    reopenEditor();
    EXPECT_FALSE (Access::tooltipsEnabled (editor()));
    EXPECT_FALSE (Access::hoverInfoController (editor()).areTooltipsEnabled());
    editor().showModalPage (ModalPage::Settings);
    EXPECT_FALSE (tooltipSwitch()->isOn());

    // And back on.
    click (*tooltipSwitch(), { 32.0f, 14.0f });
    EXPECT_TRUE (Access::hoverInfoController (editor()).areTooltipsEnabled());
    EXPECT_EQ (getSettingsFile().loadFileAsString(), R"({"tooltips": true})");
}

TEST_F (DialogPages, ADamagedOrMissingSettingsFileLeavesTheHelpOn)
{
    // prepare leaves the settings path in one state. Only the JSON string " FALSE " is expected to
    // turn help off, spaces and capitals included; a number, text that is not JSON, a folder or no
    // file all leave help on.
    const struct { const char* name; std::function<void()> prepare; bool expected; } cases[] =
    {
        { "no file",            [] {},                                                                  true },
        { "not json",           [] { getSettingsFile().replaceWithText ("tooltips=false"); },          true },
        { "a string false",     [] { getSettingsFile().replaceWithText (R"({"tooltips": " FALSE "})"); }, false },
        { "a number",           [] { getSettingsFile().replaceWithText (R"({"tooltips": 0})"); },      true },
        { "a folder instead",   [] { getSettingsFile().createDirectory(); },                           true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Recursive deletion also removes the folder left by an earlier case.
        getSettingsFile().deleteRecursively();
        // The parent directory is recreated so prepare can write the file.
        getSettingsFile().getParentDirectory().createDirectory();
        c.prepare();

        reopenEditor();
        EXPECT_EQ (Access::tooltipsEnabled (editor()), c.expected);
        EXPECT_EQ (Access::hoverInfoController (editor()).areTooltipsEnabled(), c.expected);
    }

    // Removes what the last case left, which is a folder.
    getSettingsFile().deleteRecursively();
}
