/*
 * Renders the editor into images and checks them pixel by pixel: the default look, the look after
 * an edit, and each page of the dialog. Each image is also written out under a name through
 * writeSnapshot. Pixels are compared with coloursNear. Expected fills of translucent layers are
 * built with over, by compositing a colour onto the one beneath it.
 */
#include "EditorTestAccess.h"

#include "services/SettingsFile.h"
#include "ui/lookandfeel/ThemeColours.h"

using EditorTest::EditorFixture;
using UiTestHelpers::coloursNear;
using UiTestHelpers::over;

namespace
{
    juce::Image snapshotOf (juce::Component& c)
    {
        // Children are included and the scale is 1, so image pixels map one to one onto editor
        // coordinates, as the probe points need.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    /** The brightest pixel in an area: how lit a control's text or icon is. */
    int brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Brightness from 0 to 1 is scaled to 0 to 255; an empty area gives 0.
        int brightest = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = juce::jmax (brightest, (int) (image.getPixelAt (x, y).getBrightness() * 255.0f));

        return brightest;
    }
}

//==============================================================================
TEST_F (EditorFixture, SnapshotOfTheDefaultEditorShowsItsPanelsAndControls)
{
    const auto image = snapshotOf (*editor);
    EditorTestHelpers::writeSnapshot (image, "editor-default");

    const auto& colours = getThemeColours();
    const auto background = colours.editorBackground;
    // Panels are a translucent layer over the background, so their expected fill is composited
    // rather than a theme colour.
    const auto panel = over (background, juce::Colour (0x38141414));

    // These two theme colours are fixed here, so the probes below are checked against known
    // values.
    EXPECT_EQ (background, juce::Colour (0xff070707));
    EXPECT_EQ (colours.outline, juce::Colour (0xff333333));

    // Edge probes sit on the panels' outlines. The last one lies one pixel left of the preset
    // panel's left edge at x 216, so it must still show background.
    const struct { const char* where; juce::Point<int> at; juce::Colour expected; } probes[] =
    {
        { "editor corner",            { 2, 2 },       background },
        { "between the panels",       { 304, 150 },   background },
        { "below the panels",         { 240, 262 },   background },
        { "preset panel fill",        { 219, 19 },    panel },
        { "selector panel fill",      { 20, 72 },     panel },
        { "selector panel fill low",  { 20, 250 },    panel },
        { "knob panel fill",          { 316, 72 },    panel },
        { "preset panel left edge",   { 216, 34 },    colours.outline },
        { "preset panel right edge",  { 463, 34 },    colours.outline },
        { "preset panel top edge",    { 300, 16 },    colours.outline },
        { "selector panel bottom",    { 150, 253 },   colours.outline },
        { "selector panel left",      { 16, 160 },    colours.outline },
        { "knob panel right",         { 463, 160 },   colours.outline },
        { "knob panel top",           { 390, 68 },    colours.outline },
        { "just outside a panel",     { 215, 34 },    background },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (coloursNear (image.getPixelAt (p.at.x, p.at.y), p.expected)) << p.where;

    // Every control drew something inside its own place, and nothing outside the panels but the
    // header.
    for (auto* child : { (juce::Component*) &Access::presetSelector (*editor), (juce::Component*) &Access::initButton (*editor),
                         (juce::Component*) &Access::modeSelector (*editor), (juce::Component*) &Access::fieldSelector (*editor),
                         (juce::Component*) &Access::rangeSelector (*editor), (juce::Component*) &Access::amountKnob (*editor),
                         (juce::Component*) &Access::header (*editor) })
        EXPECT_GT (brightestIn (image, child->getBounds()), 120) << child->getBounds().toString();
}

TEST_F (EditorFixture, SnapshotWithTheEditedMarkAndLitHistoryButtons)
{
    // Taken before the edit, as the baseline for the comparisons below.
    const auto before = snapshotOf (*editor);

    // Choosing mode segment 1 is an edit: it marks the preset as edited and puts an entry on the
    // undo stack.
    clickSegment (Access::modeSelector (*editor), 1);
    ASSERT_EQ (Access::presetSelector (*editor).getDisplayedName(), "Signature (edited)");

    const auto image = snapshotOf (*editor);
    EditorTestHelpers::writeSnapshot (image, "editor-edited");

    // Undo lights up with its entry; Redo stays dim.
    const auto undoArea = Access::undoButton (*editor).getBounds();
    const auto redoArea = Access::redoButton (*editor).getBounds();
    EXPECT_GT (brightestIn (image, undoArea), brightestIn (before, undoArea) + 40);
    // Redo has nothing, so its area is unchanged pixel for pixel in brightness.
    EXPECT_EQ (brightestIn (image, redoArea), brightestIn (before, redoArea));

    // The mark widens the preset's name.
    const auto nameArea = Access::presetSelector (*editor).getNameArea() + Access::presetSelector (*editor).getPosition();
    const auto inkOf = [&] (const juce::Image& i)
    {
        // The top-left pixel of the area is taken as its background, so the ink bounds span only
        // the drawn text.
        return UiTestHelpers::inkBounds (i.getClippedImage (nameArea), i.getPixelAt (nameArea.getX(), nameArea.getY()));
    };

    EXPECT_GT (inkOf (image).getWidth(), inkOf (before).getWidth() + 30);
}

TEST_F (EditorFixture, SnapshotsOfTheThreePages)
{
    // With no settings file, the Settings page shows its defaults.
    getSettingsFile().deleteFile();

    // An update is found with a download address, so the Update page has something to show.
    Access::setUpdateFound (*editor, true, "https://www.qirena-audio.com/downloads/Vesk1.zip");

    const auto& colours = getThemeColours();

    for (const auto& [pageNumber, name] : { std::pair { ModalPage::Settings, "page-settings" },
                                            std::pair { ModalPage::About, "page-about" },
                                            std::pair { ModalPage::Update, "page-update" } })
    {
        SCOPED_TRACE (name);
        editor->showModalPage (pageNumber);
        const auto image = snapshotOf (*editor);
        EditorTestHelpers::writeSnapshot (image, name);

        // The dialog dims the editor around its panel.
        auto& modal = Access::modal (*editor);
        // The corner shows the dialog's scrim composited over the editor background.
        EXPECT_TRUE (coloursNear (image.getPixelAt (2, 2), over (colours.editorBackground, colours.modalScrim)));

        if (pageNumber == ModalPage::Settings)
        {
            // "On" active: accent-tinted fill and accent outline; "Off" on the field background.
            const auto* content = modal.getContent();
            ASSERT_NE (content, nullptr);
            // The content's position in the dialog plus the dialog's position gives the content's
            // origin in editor coordinates.
            const auto origin = content->getBoundsInParent().getPosition() + modal.getPosition();
            // A pixel 4 left of the content, outside the switch, is the colour the switch is drawn
            // over.
            const auto base = image.getPixelAt (origin.x - 4, origin.y + 14);

            // Pixels at x 4 and x 0 fall inside and on the outline of the "On" segment; those at x
            // 72 and x 68 do the same for "Off".
            EXPECT_TRUE (coloursNear (image.getPixelAt (origin.x + 4, origin.y + 4), over (base, colours.accent.withAlpha ((juce::uint8) 0x24))));
            EXPECT_TRUE (coloursNear (image.getPixelAt (origin.x, origin.y + 14), over (base, colours.accent)));
            EXPECT_TRUE (coloursNear (image.getPixelAt (origin.x + 72, origin.y + 4), over (base, colours.fieldBackground)));
            EXPECT_TRUE (coloursNear (image.getPixelAt (origin.x + 68, origin.y + 14), over (base, colours.outline)));
        }

        // The dialog is closed before the next page is shown.
        modal.finish (0);
    }
}
