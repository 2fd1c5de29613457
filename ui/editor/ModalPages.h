#pragma once

#include <juce_core/juce_core.h>

/** The pages of the editor's in-window dialog, by number. */
namespace ModalPage
{
    constexpr int Settings = 1;
    constexpr int About = 3;
    constexpr int Update = 4;

    /** The request for whichever page the dialog opens on by default. */
    constexpr int defaultPage = -1;
}

/** The tab row every page carries: "Update" (only while an update is shown), "Settings", "About". */
juce::StringArray makeModalTabNames (bool updateShown);

/** The tab of a page in the row of makeModalTabNames. */
int modalPageToTabIndex (int page, bool updateShown);

/** The page behind a tab of that row; indices before the first tab give Settings, those after
    the last give About.
*/
int modalTabIndexToPage (int tabIndex, bool updateShown);

/** The page a number stands for: Update only while an update is known (else Settings), About
    for 3 and every number above 4, Settings for everything below 3.
*/
int normaliseModalPage (int page, bool updateKnown);
