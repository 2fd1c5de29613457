#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's palette: one dark theme, built once and never changed.

    The fields are listed by their palette position (the number in each comment), which is how
    the colours are referred to across the editor's code; the positions in between are unused.
*/
struct ThemeColours
{
    juce::Colour editorBackground;      //  0: the whole editor
    juce::Colour panelBackground;       //  1: dialog panel; disabled button fill (at low alpha)
    juce::Colour headerBackground;      //  2: dialog header band
    juce::Colour fieldBackground;       //  4: inactive On/Off segment
    juce::Colour outline;               // 11: 1 px outlines and separators
    juce::Colour outlineHover;          // 12: outline of hovered, pressed or toggled controls
    juce::Colour text;                  // 13: primary text
    juce::Colour textSecondary;         // 14: dialog body text
    juce::Colour textDisabled;          // 16: text of disabled buttons
    juce::Colour textMuted;             // 17: unselected dialog option rows
    juce::Colour accent;                // 18: primary buttons, selected segments
    juce::Colour accentText;            // 19: text on accent-styled controls
    juce::Colour fillHover;             // 21: fill of hovered or pressed controls
    juce::Colour modalScrim;            // 23: dimming behind the dialog
    juce::Colour hoverPanelBackground;  // 24: hover help panel
    juce::Colour hoverPanelOutline;     // 25: hover help panel outline
    juce::Colour hoverPanelText;        // 26: hover help body lines
};

/** The process-wide palette, built on the first call (from any thread) and read-only afterwards. */
const ThemeColours& getThemeColours();

/** The look-and-feel's own constant colours. */
namespace UiColours
{
    const juce::Colour background { 0xff070707 };   // window background, scroll bar track
    const juce::Colour surface    { 0xff121212 };   // combo boxes and popup menus
    const juce::Colour accent     { 0xff5cdcff };   // arrows, highlighted items, slider values
    const juce::Colour dim        { 0xff666666 };   // disabled controls
    const juce::Colour border     { 0xff2a2a2a };   // outlines, separators, slider tracks
}
