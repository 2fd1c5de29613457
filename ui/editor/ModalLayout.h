#pragma once

#include "ui/editor/ModalSpec.h"

/** Where everything of the dialog goes, for a page in a dialog of a given size: the arithmetic
    of EmbeddedModal::resized, as a pure function.
*/
struct ModalLayout
{
    juce::Rectangle<int> panel;
    juce::Rectangle<int> header;        // empty without a title and option rows
    juce::Rectangle<int> titleArea;
    bool titleVisible = false;
    juce::Rectangle<int> messageArea;
    bool messageVisible = false;
    juce::String fittedMessage;         // the message as it fits messageArea
    juce::Rectangle<int> contentArea;   // only meaningful with a content component
    juce::Array<juce::Rectangle<int>> optionRows;   // one per option row, in row order
    juce::Array<juce::Rectangle<int>> buttons;      // one per button, in row order
};

/** The layout of the page in a width x height dialog, with or without a content component.
    Both sizes must be positive.
*/
ModalLayout computeModalLayout (const ModalSpec& spec, bool hasContent, int width, int height);

/** Where an option row takes clicks: its rectangle widened by 8 px on the left and the right. */
juce::Rectangle<int> getOptionRowHitArea (juce::Rectangle<int> row);

juce::Font getModalTitleFont();
juce::Font getModalBodyFont();
juce::Font getModalOptionFont();
juce::Font getModalButtonFont();
