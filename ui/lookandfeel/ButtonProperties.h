#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How a button is styled without subclassing it: its owner puts named values into the button's
    component properties, and CustomLookAndFeel reads them while painting.

    | key                    | value | when absent |
    |------------------------|-------|-------------|
    | "buttonRole"           | text  | standard    |
    | "buttonIcon"           | text  | no icon     |
    | "buttonIconOnly"       | bool  | false       |
    | "buttonIconBeforeText" | bool  | true        |
    | "buttonIconSize"       | number| 12          |
    | "buttonIconChromeless" | bool  | false       |

    Every reader falls back to its default on a value of an unexpected kind.
*/
enum class ButtonRole
{
    standard = 0,
    primary = 1,
    destructive = 2
};

/** The three colours a button is painted with. */
struct ButtonColours
{
    juce::Colour outline;
    juce::Colour fill;
    juce::Colour text;
};

const juce::Identifier& getButtonIconId();
const juce::Identifier& getButtonIconOnlyId();
const juce::Identifier& getButtonIconBeforeTextId();
const juce::Identifier& getButtonIconSizeId();

/** "primary" or "destructive" in any letter case (not trimmed); anything else is standard. */
ButtonRole getButtonRole (const juce::Button& button);

/** The "buttonIcon" text with surrounding white space removed; empty when absent. */
juce::String getButtonIconName (const juce::Button& button);

/** A number reads as its truth value; a text is true exactly when it is "true", "1" or "yes"
    (trimmed, any case); an absent value or one of any other kind gives defaultValue.
*/
bool getButtonBoolProperty (const juce::Button& button, const juce::Identifier& key, bool defaultValue);

bool isButtonIconChromeless (const juce::Button& button);

/** The largest side of the icon in pixels: a number, or the number a text starts with; never
    below 2 (NaN included). Absent, or of any other kind (a bool too), it is 12.
*/
float getButtonIconSize (const juce::Button& button);

/** The colours of a button of the given role in the given state; disabled wins over everything,
    and a toggled standard button looks like a primary one.
*/
ButtonColours buttonColoursForRole (ButtonRole role, bool enabled, bool highlighted, bool down, bool toggled);

/** Shows the named icon in place of the text, left of where the text would go. Writes the
    properties only: call it before the button is first painted, or repaint it.
*/
void setButtonIcon (juce::Button& button, const juce::String& iconName);

/** Sets the icon's largest side in pixels, at least 2. Writes the property only. */
void setButtonIconSize (juce::Button& button, float pixels);
