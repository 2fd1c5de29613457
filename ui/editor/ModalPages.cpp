/*
 * Maps between ModalPage numbers and positions in the tab row, whose first tab is Update only
 * while an update is shown.
 */
#include "ui/editor/ModalPages.h"

juce::StringArray makeModalTabNames (bool updateShown)
{
    juce::StringArray names;

    if (updateShown)
        names.add ("Update");

    names.add ("Settings");
    names.add ("About");
    return names;
}

int modalPageToTabIndex (int page, bool updateShown)
{
    const auto offset = updateShown ? 1 : 0;

    if (page == ModalPage::Update)
        return 0;

    // With the update shown, Settings is tab 1 and About tab 2; with it hidden they are 0 and 1.
    // Update gives 0 either way, and any other number gives the Settings tab.
    return page == ModalPage::About ? offset + 1 : offset;
}

int modalTabIndexToPage (int tabIndex, bool updateShown)
{
    if (updateShown)
    {
        if (tabIndex == 0)
            return ModalPage::Update;

        --tabIndex;
    }

    // Negative indices fall to Settings, and every index past Settings gives About.
    return tabIndex <= 0 ? ModalPage::Settings : ModalPage::About;
}

int normaliseModalPage (int page, bool updateKnown)
{
    if (page == ModalPage::Update)
        return updateKnown ? ModalPage::Update : ModalPage::Settings;

    return page >= ModalPage::About ? ModalPage::About : ModalPage::Settings;
}
