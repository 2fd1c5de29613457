#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One button of the dialog's button row. */
struct ModalButton
{
    juce::String text;          // the caption
    int id = 0;                 // the result id this button finishes the dialog with
    bool primary = false;       // the "primary" look; wins over destructive
    bool destructive = false;   // the "destructive" look
};

/** Everything one page of the in-window dialog shows. EmbeddedModal keeps its own copy. */
struct ModalSpec
{
    juce::String title;                 // left of the header band
    juce::String message;               // wrapped by words, cut with "..." when it does not fit
    juce::Array<ModalButton> buttons;   // left to right
    int defaultButtonId = 1;            // what Return finishes with (see getDefaultResultId)
    int cancelButtonId = 0;             // what Escape finishes with (see getCancelResultId)
    bool escapeCancels = true;
    bool returnSubmits = true;

    /** Makes the custom content row; called once by every show and every update. */
    std::function<std::unique_ptr<juce::Component>()> createContent;
    int contentHeight = 0;              // pixels reserved for the content row

    juce::StringArray optionRows;       // clickable labels in the header band (the tabs)
    int selectedOption = 0;             // the highlighted row
    std::function<void (int)> onOptionSelected;   // another row was clicked
};
