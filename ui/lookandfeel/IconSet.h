#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The editor's line icons: eighteen 24 x 24 SVG documents drawn in white, each known by a
    canonical name and a few aliases (matched whole, ignoring case), for example "x" or "close",
    "undo-2" or "undo2", "chevron-left" or "left".

    Each document is parsed once per process, on the first drawIcon; each (name, colour) pair is
    recoloured once and kept in a cache that only grows. Meant for the message thread; the cache
    has its own lock.
*/

/** The SVG text of the named icon, or nullptr when no icon has that name or alias. */
const char* iconSvgForName (const juce::String& name);

/** A new drawable parsed from the named icon's SVG text; empty when the name matches no icon or
    its text does not parse.
*/
std::unique_ptr<juce::Drawable> createIconDrawable (const juce::String& name);

/** The shared white drawable of the named icon (owned by the icon set), or nullptr. */
const juce::Drawable* getIconDrawable (const juce::String& name);

/** Draws the named icon in the colour, scaled to fit the area by what it actually draws (so
    every icon touches the area's edges along its longer side) and centred in it.
    Returns false, drawing nothing, for an empty name, an empty area or an unknown icon.
*/
bool drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);

/** The number of recoloured drawables made so far, one per (name as written, colour) pair. */
size_t getIconCacheSize();
