/*
 * Checks PresetSelector's layout maths, how it shows the preset name and its edited mark, the
 * description tooltip that appears only over the name area, and the two step buttons' looks and
 * callbacks. Layout is tested through the static computeLayout. The other tests drive a 134 by 20
 * selector, the size it has in the editor.
 */
#include "ControlTestHelpers.h"

#include "ui/controls/PresetSelector.h"
#include "ui/lookandfeel/ButtonProperties.h"

using ControlTest::mouseAt;

TEST (PresetSelectorLayout, TwoStepButtonsThenTheNameArea)
{
    using R = juce::Rectangle<int>;

    // The buttons are 20 by 20, 4 apart, and the name starts 8 after the next button, at 52.
    // Narrow widths clip: at 30 the next button keeps 6 pixels and the name none. Buttons centre
    // vertically: height 25 gives half 12.5, floored to 12, so y = 12 - 10 = 2. Height 14 gives 7
    // - 10 = -3.
    const struct { int w, h; R previous, next, name; } cases[] =
    {
        { 134, 20, { 0, 0, 20, 20 },  { 24, 0, 20, 20 },  { 52, 0, 82, 20 } },   // the editor's size
        { 30, 20,  { 0, 0, 20, 20 },  { 24, 0, 6, 20 },   { 30, 0, 0, 20 } },
        { 22, 20,  { 0, 0, 20, 20 },  { 22, 0, 0, 20 },   { 22, 0, 0, 20 } },
        { 134, 25, { 0, 2, 20, 20 },  { 24, 2, 20, 20 },  { 52, 0, 82, 25 } },   // 12.5 floors to 12
        { 134, 14, { 0, -3, 20, 20 }, { 24, -3, 20, 20 }, { 52, 0, 82, 14 } },
        { 0, 0,    { 0, -10, 0, 20 }, { 0, -10, 0, 20 },  { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto layout = PresetSelector::computeLayout (c.w, c.h);
        EXPECT_EQ (layout.previous, c.previous);
        EXPECT_EQ (layout.next, c.next);
        EXPECT_EQ (layout.name, c.name);
    }
}

namespace
{
    class PresetSelectorTest : public ::testing::Test
    {
    protected:
        PresetSelectorTest()        { selector.setBounds (0, 0, 134, 20); }

        PresetSelector selector;
    };
}

TEST_F (PresetSelectorTest, StartsOnTheFirstPresetAndMarksEdits)
{
    // A new selector shows the first preset without needing setPreset.
    EXPECT_EQ (selector.getDisplayedName(), "Signature");
    EXPECT_EQ (selector.getPresetDescription(), "Balanced all-round build.");

    selector.setEdited (true);
    // The edited mark is appended to the shown name only; setEdited(false) removes it.
    EXPECT_EQ (selector.getDisplayedName(), "Signature (edited)");

    selector.setPreset ("Wide", "Pronounced stereo expansion.");
    selector.setEdited (false);
    EXPECT_EQ (selector.getDisplayedName(), "Wide");
    EXPECT_EQ (selector.getPresetDescription(), "Pronounced stereo expansion.");
}

TEST_F (PresetSelectorTest, DescriptionIsTheTooltipOnlyOverTheName)
{
    // The name area is half-open: x from 52 up to but not including 134, and y below 20.
    const struct { float x, y; bool description; } cases[] =
    {
        { 52.0f, 10.0f, true },     // the name area's left edge
        { 133.0f, 19.0f, true },
        { 22.0f, 10.0f, false },    // between the buttons
        { 48.0f, 10.0f, false },    // between the next button and the name
        { 134.0f, 10.0f, false },   // the name area's right edge
        { 10.0f, 10.0f, false },    // over the previous button
        { 90.0f, 20.0f, false },    // below
    };

    for (const auto& c : cases)
    {
        selector.mouseMove (mouseAt (selector, c.x, c.y));
        EXPECT_EQ (selector.getTooltip(), c.description ? juce::String ("Balanced all-round build.") : juce::String())
            << c.x << ", " << c.y;
    }

    // Leaving the selector clears the description, even after a move over the name had set it.
    selector.mouseMove (mouseAt (selector, 90.0f, 10.0f));
    selector.mouseExit (mouseAt (selector, 140.0f, 10.0f));
    EXPECT_EQ (selector.getTooltip(), "");
}

TEST_F (PresetSelectorTest, StepButtonsShowChevronsAndCallTheirOwnCallback)
{
    const struct { juce::Button& button; const char* icon; const char* tooltip; } buttons[] =
    {
        { selector.getPreviousButton(), "chevron-left", "Previous preset." },
        { selector.getNextButton(), "chevron-right", "Next preset." },
    };

    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.icon);
        EXPECT_EQ (getButtonIconName (b.button), b.icon);
        EXPECT_FLOAT_EQ (getButtonIconSize (b.button), 7.0f);
        EXPECT_EQ (b.button.getTooltip(), b.tooltip);
        // The buttons have a transparent background and the same icon colour whether toggled on or
        // off.
        EXPECT_EQ (b.button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (b.button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xe6ffffff));
        EXPECT_EQ (b.button.findColour (juce::TextButton::textColourOnId), juce::Colour (0xe6ffffff));
    }

    // Without callbacks a click does nothing.
    selector.getPreviousButton().triggerClick();
    // triggerClick posts the click asynchronously, so pending messages are run before checking its
    // effect.
    ControlTest::dispatchPendingMessages();

    juce::StringArray calls;
    selector.onPrevious = [&] { calls.add ("previous"); };
    selector.onNext = [&] { calls.add ("next"); };

    selector.getNextButton().triggerClick();
    ControlTest::dispatchPendingMessages();
    selector.getPreviousButton().triggerClick();
    ControlTest::dispatchPendingMessages();

    // Each button calls only its own callback, in the order clicked.
    EXPECT_EQ (calls.joinIntoString (", "), "next, previous");
}
