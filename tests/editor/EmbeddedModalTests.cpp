/*
 * Tests EmbeddedModal inside a bare 480 x 270 parent drawn with the editor's look-and-feel. The
 * tests cover how Return and Escape become button ids, which keys it leaves to the parent, the
 * role properties on its buttons, finish and tab callbacks that replace the dialog while they run,
 * what show, update and close promise, hit-testing of option rows, painted colours, and keyboard
 * focus. The Dialog fixture writes visibility changes and finish ids into one events list, so
 * every test checks their order with a single StringArray comparison. Clicks go straight to the
 * handlers of the modal or its buttons; only the last test needs an X display.
 */
#include "EditorTestHelpers.h"
#include "support/X11TestDisplay.h"

#include "ui/editor/EmbeddedModal.h"
#include "ui/editor/ModalLayout.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/lookandfeel/ThemeColours.h"

#include <memory>

using EditorTestHelpers::click;
using EditorTestHelpers::leftButton;
using EditorTestHelpers::mouseEvent;
using UiTestHelpers::coloursNear;

namespace
{
    // Title and message are fixed; the default ids 1 and 0 are the OK and Cancel ids of
    // cancelAndOk.
    ModalSpec makePage (const std::vector<ModalButton>& buttons, int defaultId = 1, int cancelId = 0)
    {
        ModalSpec spec;
        spec.title = "Vesk1";
        spec.message = "Tooltips";
        spec.buttons.addArray (buttons.data(), (int) buttons.size());
        spec.defaultButtonId = defaultId;
        spec.cancelButtonId = cancelId;
        return spec;
    }

    /** The dialog inside a 480 x 270 editor-sized parent, drawn with the editor's look-and-feel;
        records what the dialog reports.
    */
    class Dialog : public ::testing::Test
    {
    protected:
        Dialog()
        {
            // The modal is added hidden with addChildComponent, so the first show is the first
            // visibility event; it inherits the parent's look-and-feel and fills its bounds.
            editor.setLookAndFeel (&lookAndFeel);
            editor.setBounds (0, 0, 480, 270);
            editor.addChildComponent (modal);
            modal.setBounds (editor.getLocalBounds());
            modal.onVisibilityChanged = [this] (bool shown) { events.add (shown ? "shown" : "hidden"); };
        }

        ~Dialog() override
        {
            editor.setLookAndFeel (nullptr);
        }

        // The page label tells which finish callback was still installed when the dialog finished.
        EmbeddedModal::FinishCallback recordFinish (const juce::String& page = "page")
        {
            return [this, page] (int id) { events.add (page + " finished " + juce::String (id)); };
        }

        // A false return from keyPressed means the dialog left the key for the editor behind it.
        void pressKey (int keyCode, juce::ModifierKeys mods = {}, bool expectHandled = true)
        {
            EXPECT_EQ (modal.keyPressed (juce::KeyPress (keyCode, mods, 0)), expectHandled);
        }

        LeftOnlyTextButton& button (int index)
        {
            auto* b = modal.getButtons()[index];
            EXPECT_NE (b, nullptr);
            return *b;
        }

        void clickButton (int index)
        {
            auto& b = button (index);
            click (b, b.getLocalBounds().getCentre().toFloat());
        }

        // Sends the press and release to the modal itself in its own coordinates, never to a
        // child, which is how option rows and the dimmed area are hit.
        void clickAt (juce::Point<int> point, juce::ModifierKeys buttons = leftButton())
        {
            modal.mouseDown (mouseEvent (modal, point.toFloat(), buttons));
            modal.mouseUp (mouseEvent (modal, point.toFloat(), buttons));
        }

        CustomLookAndFeel lookAndFeel;
        juce::Component editor;
        EmbeddedModal modal;
        juce::StringArray events;
    };

    // The ids 0 and 1 match makePage's default cancel and default ids.
    const std::vector<ModalButton> cancelAndOk { { "Cancel", 0 }, { "OK", 1 } };
}

//==============================================================================
TEST_F (Dialog, ReturnAndEscapeFinishWithARealButtonsId)
{
    const struct
    {
        const char* name;
        std::vector<ModalButton> buttons;
        int defaultId, cancelId;
        int onReturn, onEscape;
    }
    // onReturn and onEscape are the ids the finish callback must receive. For example, with
    // cancelAndOk and the ids 7 and 9, neither names a button, yet both keys finish with 1. With
    // A, B, C and the ids 3 and 9, both keys finish with 3. With no buttons, both finish with 0.
    cases[] =
    {
        { "default ids",                       cancelAndOk,                             1, 0, 1, 0 },
        { "ids that name no button",           cancelAndOk,                             7, 9, 1, 1 },
        { "cancel names no button",            { { "A", 3 }, { "B", 4 }, { "C", 5 } },  3, 9, 3, 3 },
        { "one button for everything",         { { "Download", 1, true } },             1, 1, 1, 1 },
        { "no buttons",                        {},                                      1, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto spec = makePage (c.buttons, c.defaultId, c.cancelId);

        // The page is shown before each key because each key finishes the dialog and hides it.
        modal.show (spec, recordFinish());
        pressKey (juce::KeyPress::returnKey);
        modal.show (spec, recordFinish());
        pressKey (juce::KeyPress::escapeKey);

        // Hidden comes before finished in each triple: the dialog hides itself before it calls
        // back.
        EXPECT_EQ (events, juce::StringArray ("shown", "hidden", "page finished " + juce::String (c.onReturn),
                                              "shown", "hidden", "page finished " + juce::String (c.onEscape)));
        EXPECT_FALSE (modal.isVisible());
        events.clear();
    }
}

TEST_F (Dialog, KeysWithModifiersOrSwitchedOffGoOnToTheEditor)
{
    auto spec = makePage (cancelAndOk);
    modal.show (spec, recordFinish());

    // Each modifier in turn, on both keys, must leave the key unhandled.
    for (const auto& mods : { juce::ModifierKeys (juce::ModifierKeys::shiftModifier),
                              juce::ModifierKeys (juce::ModifierKeys::ctrlModifier),
                              juce::ModifierKeys (juce::ModifierKeys::altModifier) })
    {
        pressKey (juce::KeyPress::escapeKey, mods, false);
        pressKey (juce::KeyPress::returnKey, mods, false);
    }

    pressKey ('z', {}, false);
    pressKey (juce::KeyPress::spaceKey, {}, false);

    spec.escapeCancels = false;
    spec.returnSubmits = false;
    // Update switches both keys off without hiding, so events still holds only the one shown.
    modal.update (spec, recordFinish());
    pressKey (juce::KeyPress::escapeKey, {}, false);
    pressKey (juce::KeyPress::returnKey, {}, false);

    EXPECT_TRUE (modal.isVisible());
    EXPECT_EQ (events, juce::StringArray ("shown"));
}

TEST_F (Dialog, ButtonRolesFollowTheFlagsThenTheDefaultId)
{
    const struct
    {
        const char* name;
        std::vector<ModalButton> buttons;
        int defaultId;
        juce::StringArray roles;   // empty text: no role property
    }
    // The third field flags a button as primary, the fourth as destructive. In the primary over
    // destructive case, Delete has both flags and gets primary, while Keep, the default id, gets
    // only destructive because a flagged primary already exists. When the default id names no
    // button and nothing is flagged, no button gets a role.
    cases[] =
    {
        { "no primary flag: the default button",  { { "Cancel", 0 }, { "OK", 1 } },                             1, { "", "primary" } },
        { "a flagged primary wins",               { { "Apply", 2, true }, { "OK", 1 } },                        1, { "primary", "" } },
        { "primary over destructive",             { { "Delete", 3, true, true }, { "Keep", 1, false, true } }, 1, { "primary", "destructive" } },
        { "destructive default stays destructive", { { "Cancel", 0 }, { "Delete", 1, false, true } },           1, { "", "destructive" } },
        { "default id names no button",           { { "Cancel", 0 }, { "OK", 1 } },                             7, { "", "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each show replaces the previous case's buttons; the empty finish callback is never
        // called here.
        modal.show (makePage (c.buttons, c.defaultId), {});

        ASSERT_EQ ((size_t) modal.getButtons().size(), c.buttons.size());

        for (int i = 0; i < (int) c.buttons.size(); ++i)
        {
            EXPECT_EQ (button (i).getButtonText(), c.buttons[(size_t) i].text);
            // The button's component name is set to its text as well, and every button shows the
            // pointing-hand cursor.
            EXPECT_EQ (button (i).getName(), c.buttons[(size_t) i].text);
            EXPECT_EQ (button (i).getProperties()["buttonRole"].toString(), c.roles[i]) << i;
            EXPECT_EQ (button (i).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        }
    }
}

//==============================================================================
/** Every way of finishing, with callbacks that do what the editor's do: open another page from
    the finish callback, switch pages from a tab. Each callback keeps heap state in its capture
    and reads it after the call that replaces or deletes it, so a dialog that calls its
    callbacks in place, or touches a button after finishing from it, is a use-after-free that
    AddressSanitizer reports.
*/
TEST_F (Dialog, FinishingFromEveryButtonTabAndKeySurvivesCallbacksThatReplaceEverything)
{
    // The tab callback calls update on the modal from inside itself, which replaces the spec
    // holding this very callback, and then reads its own captured string.
    auto makeReopeningPage = [this] (int generation) -> ModalSpec
    {
        auto spec = makePage ({ { "Cancel", 0 }, { "Retry", 2 }, { "OK", 1 } });
        spec.optionRows = { "Settings", "About" };
        spec.createContent = [] { return std::make_unique<juce::Component> ("content"); };
        spec.contentHeight = 28;
        spec.onOptionSelected = [this, state = std::make_shared<juce::String> ("tab of page " + juce::String (generation))] (int row)
        {
            auto next = modal.getSpec();
            next.selectedOption = row;
            next.onOptionSelected = [] (int) {};
            modal.update (next, recordFinish ("switched"));
            events.add (*state + " -> " + juce::String (row));   // the capture must still be alive
        };
        return spec;
    };

    // Each call makes a fresh finish callback that shows a new page, replacing itself, and only
    // then reads its capture.
    const auto finishByReopening = [this, makeReopeningPage]
    {
        return [this, makeReopeningPage, state = std::make_shared<juce::String> ("reopened")] (int id)
        {
            modal.show (makeReopeningPage (1), {});
            events.add (*state + " after " + juce::String (id));
        };
    };

    // The expected ids: each button gives its own id, Escape gives the cancel id 0, Return gives
    // the default id 1, and finish passes 5 through even though 5 names no button.
    const struct { const char* name; std::function<void()> finishIt; juce::String expected; } ways[] =
    {
        { "Cancel button", [this] { clickButton (0); },                                         "reopened after 0" },
        { "Retry button",  [this] { clickButton (1); },                                         "reopened after 2" },
        { "OK button",     [this] { clickButton (2); },                                         "reopened after 1" },
        { "Escape",        [this] { pressKey (juce::KeyPress::escapeKey); },                    "reopened after 0" },
        { "Return",        [this] { pressKey (juce::KeyPress::returnKey); },                    "reopened after 1" },
        { "finish",        [this] { modal.finish (5); },                                        "reopened after 5" },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        // Clears whatever page the previous way left open, without calling back.
        modal.close();
        events.clear();
        modal.show (makeReopeningPage (0), finishByReopening());
        way.finishIt();

        // The callback's own show is recorded before its log line, so the log line is written
        // after the dialog has been rebuilt under it.
        EXPECT_EQ (events, juce::StringArray ("shown", "hidden", "shown", way.expected));
        EXPECT_TRUE (modal.isVisible());
        // What remains is makeReopeningPage (1), with its three buttons and its content.
        EXPECT_EQ (modal.getButtons().size(), 3);
        ASSERT_NE (modal.getContent(), nullptr);
    }

    {
        SCOPED_TRACE ("tab");
        modal.close();
        events.clear();
        modal.show (makeReopeningPage (0), finishByReopening());
        // Row 1 is About; switching tabs rebuilds in place, so no hidden or shown event appears.
        clickAt (modal.getOptionRowBounds()[1].getCentre());

        EXPECT_EQ (events, juce::StringArray ("shown", "tab of page 0 -> 1"));
        EXPECT_EQ (modal.getSpec().selectedOption, 1);

        // The tab's update installed a new finish callback and dropped the old one.
        clickButton (2);
        EXPECT_EQ (events, juce::StringArray ("shown", "tab of page 0 -> 1", "hidden", "switched finished 1"));
        EXPECT_FALSE (modal.isVisible());
        // Finishing clears the buttons and the content along with hiding.
        EXPECT_TRUE (modal.getButtons().isEmpty());
        EXPECT_EQ (modal.getContent(), nullptr);
    }
}

TEST_F (Dialog, ShowUpdateAndCloseKeepTheirPromises)
{
    // Counts factory calls: each show and each update builds the content again.
    int contentsMade = 0;
    auto spec = makePage (cancelAndOk);
    spec.createContent = [&contentsMade] { ++contentsMade; return std::make_unique<juce::Component>(); };
    spec.contentHeight = 28;

    // While hidden, finish calls nothing back and close records no visibility change.
    modal.finish (1);   // hidden: nothing happens
    modal.close();
    EXPECT_TRUE (events.isEmpty());

    modal.show (spec, recordFinish ("first"));
    EXPECT_EQ (contentsMade, 1);
    EXPECT_TRUE (modal.isVisible());

    {
        SCOPED_TRACE ("show while open closes first and drops the old callback");
        modal.show (spec, recordFinish ("second"));
        EXPECT_EQ (events, juce::StringArray ("shown", "hidden", "shown"));
        EXPECT_EQ (contentsMade, 2);
    }

    {
        SCOPED_TRACE ("update rebuilds in place without a visibility change");
        spec.title = "Other";
        spec.message = "Changed";
        // The count reaches 3, so update does call the factory again.
        modal.update (spec, recordFinish ("third"));

        EXPECT_EQ (events, juce::StringArray ("shown", "hidden", "shown"));
        EXPECT_EQ (contentsMade, 3);
        EXPECT_NE (modal.getContent(), nullptr);
        EXPECT_EQ (modal.getTitleLabel().getText(), "Other");
        EXPECT_EQ (modal.getMessageLabel().getText(), "Changed");
    }

    {
        SCOPED_TRACE ("the children sit where the layout puts them");
        // Uses the layout function for the same 480 x 270 area, so any drift between the layout
        // and the dialog's own placement shows up here.
        const auto layout = computeModalLayout (modal.getSpec(), true, 480, 270);
        EXPECT_EQ (modal.getPanelBounds(), layout.panel);
        EXPECT_EQ (modal.getHeaderBounds(), layout.header);
        EXPECT_EQ (modal.getContent()->getBounds(), layout.contentArea);
        EXPECT_EQ (modal.getMessageLabel().getBounds(), layout.messageArea);
        EXPECT_EQ (modal.getTitleLabel().getBounds(), layout.titleArea);

        for (int i = 0; i < layout.buttons.size(); ++i)
            EXPECT_EQ (button (i).getBounds(), layout.buttons[i]);
    }

    {
        SCOPED_TRACE ("close hides without calling back");
        modal.close();
        EXPECT_FALSE (modal.isVisible());
        EXPECT_EQ (events, juce::StringArray ("shown", "hidden", "shown", "hidden"));
        EXPECT_EQ (modal.getContent(), nullptr);
        EXPECT_TRUE (modal.getButtons().isEmpty());
        EXPECT_EQ (modal.getSpec().title, "Other");   // the page itself stays
    }

    {
        SCOPED_TRACE ("a factory that makes nothing");
        // A factory that returns null leaves the dialog with no content child, and the dialog
        // still shows.
        spec.createContent = [] { return std::unique_ptr<juce::Component>(); };
        modal.show (spec, {});
        EXPECT_EQ (modal.getContent(), nullptr);
        pressKey (juce::KeyPress::returnKey);   // an empty finish callback is skipped
        EXPECT_FALSE (modal.isVisible());
    }
}

TEST_F (Dialog, OnlyALeftClickOnAnotherOptionRowSelectsIt)
{
    juce::Array<int> selected;
    auto spec = makePage (cancelAndOk);
    spec.optionRows = { "Update", "Settings", "About" };
    spec.selectedOption = 1;
    spec.onOptionSelected = [&selected] (int row) { selected.add (row); };
    modal.show (spec, recordFinish());

    const auto rows = modal.getOptionRowBounds();
    ASSERT_EQ (rows.size(), 3);

    clickAt (rows[1].getCentre());                                          // already selected
    clickAt (rows[2].getCentre(), EditorTestHelpers::rightButton());        // not the left button
    clickAt ({ 4, 4 });                                                     // the dimmed area
    clickAt (modal.getPanelBounds().getCentre());                           // the panel's body
    EXPECT_TRUE (selected.isEmpty());

    // The point is outside the row's rectangle but still selects it; the dialog also writes the
    // new row into its own spec.
    clickAt ({ rows[0].getX() - 6, rows[0].getCentreY() });                 // 6 px left of a row
    EXPECT_EQ (selected, juce::Array<int> (0));
    EXPECT_EQ (modal.getSpec().selectedOption, 0);

    clickAt ({ rows[2].getRight() + 7, rows[2].getY() });                   // inside the 8 px margin
    EXPECT_EQ (selected, juce::Array<int> (0, 2));

    // The pointer shows which parts are clickable.
    modal.mouseMove (mouseEvent (modal, rows[1].getCentre().toFloat()));
    // Over a row the pointer becomes a hand, and over the dimmed area it is the normal cursor
    // again.
    EXPECT_EQ (modal.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    modal.mouseMove (mouseEvent (modal, { 4.0f, 4.0f }));
    EXPECT_EQ (modal.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    EXPECT_TRUE (modal.isVisible());
    EXPECT_EQ (events, juce::StringArray ("shown"));
}

TEST_F (Dialog, PaintsScrimPanelHeaderAndTabColours)
{
    // A single primary Done button with id 0 serves as both the default and the cancel button.
    auto spec = makePage ({ { "Done", 0, true } }, 0, 0);
    spec.optionRows = { "Settings", "About" };
    spec.createContent = []
    {
        auto row = std::make_unique<juce::TextButton> ("On");
        row->setClickingTogglesState (true);
        row->setToggleState (true, juce::dontSendNotification);
        return row;
    };
    spec.contentHeight = 28;
    modal.show (spec, {});

    // An opaque background under the parent makes the scrim's blend over it a single known colour.
    const juce::Colour background (0xff2080c0);
    const auto image = UiTestHelpers::paintComponent (editor, background);
    // The snapshot is for people to look at; none of the checks read it back.
    EditorTestHelpers::writeSnapshot (image, "dialog-settings-page");

    const auto& colours = getThemeColours();
    const auto panel = modal.getPanelBounds();
    const auto header = modal.getHeaderBounds();

    // The point (4, 4) lies outside the panel, where only the scrim covers the background.
    EXPECT_TRUE (coloursNear (image.getPixelAt (4, 4), background.overlaidWith (colours.modalScrim)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (panel.getX() + 4, panel.getBottom() - 6), colours.panelBackground));
    EXPECT_TRUE (coloursNear (image.getPixelAt (header.getX() + 4, header.getY() + 4), colours.headerBackground));
    // The panel's left and right edge columns, at its vertical centre, are drawn in the outline
    // colour.
    EXPECT_TRUE (coloursNear (image.getPixelAt (panel.getX(), panel.getCentreY()), colours.outline));
    EXPECT_TRUE (coloursNear (image.getPixelAt (panel.getRight() - 1, panel.getCentreY()), colours.outline));

    // The selected tab is drawn in the text colour, the other one muted.
    const auto brightest = [&image] (juce::Rectangle<int> area)
    {
        // The largest red component in the area; the tab's text pixels set it.
        int best = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());

        return best;
    };

    const auto rows = modal.getOptionRowBounds();
    // No selectedOption is set in the spec, and row 0 is expected in the bright text colour.
    EXPECT_GT (brightest (rows[0]), 0xe0);
    // Within 0x0c of the muted text colour's red component.
    EXPECT_NEAR (brightest (rows[1]), colours.textMuted.getRed(), 0x0c);
}

//==============================================================================
TEST_F (Dialog, WindowFocusIsTakenWhenShownAndBackWhenAnUpdateDeletesTheFocusedButton)
{
    // Keyboard focus exists only in a real window, so the test skips when there is no display.
    VESK_REQUIRE_DISPLAY();

    EditorTestHelpers::DesktopWindow window (editor, 480, 270);
    auto spec = makePage (cancelAndOk);

    modal.show (spec, {});
    // Showing the dialog moves the keyboard focus to the dialog itself.
    EXPECT_TRUE (modal.hasKeyboardFocus (false));

    // The focus is moved onto OK so that the update has to delete the focused component.
    button (1).grabKeyboardFocus();
    ASSERT_TRUE (button (1).hasKeyboardFocus (false));

    // The focused button goes with the update: the dialog takes the focus back.
    modal.update (spec, {});
    EXPECT_TRUE (modal.hasKeyboardFocus (false));
}
