/*
 * Builds the single palette instance: makeThemeColours assigns every field, and getThemeColours
 * keeps the result in a function-local static made on the first call.
 */
#include "ui/lookandfeel/ThemeColours.h"

namespace
{
    ThemeColours makeThemeColours()
    {
        const juce::Colour white { 0xffffffff };
        // Feeds accent, accentText and, at 38% alpha, hoverPanelOutline, so changing it moves all
        // three.
        const juce::Colour accent { 0xff5cdcff };

        // A field added to ThemeColours but not assigned here stays at juce::Colour's default,
        // which is transparent black.
        ThemeColours c;
        c.editorBackground     = juce::Colour (0xff070707);
        c.panelBackground      = juce::Colour (0xff070707);
        c.headerBackground     = juce::Colour (0xff101010);
        c.fieldBackground      = juce::Colour (0xff0b0b0b);
        c.outline              = juce::Colour (0xff333333);
        c.outlineHover         = juce::Colour (0xff4a4a4a);
        c.text                 = white;
        c.textSecondary        = white.withAlpha (0.8f);
        c.textDisabled         = juce::Colour (0xff666666);
        c.textMuted            = juce::Colour (0xff8a8a8a);
        c.accent               = accent;
        c.accentText           = accent;
        c.fillHover            = juce::Colour (0xff1f1f1f);
        // An alpha byte of 0xaa is 170 of 255, about 67% opacity.
        c.modalScrim           = juce::Colour (0xaa000000);
        c.hoverPanelBackground = juce::Colour (0xff0f0f0f);
        c.hoverPanelOutline    = accent.withAlpha (0.38f);
        c.hoverPanelText       = white.withAlpha (0.92f);
        return c;
    }
}

const ThemeColours& getThemeColours()
{
    static const ThemeColours colours = makeThemeColours();
    return colours;
}
