#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The saved-state format: the parameter tree as XML in JUCE's binary XML container, with the
    attributes "stateSchema" and "presetId" on the root, and its validation and repair on load.
*/
namespace SavedState
{
    inline constexpr int currentSchema = 2;
    inline constexpr int maximumBlockSize = 1024 * 1024;

    /** Deeper XML than this is refused before it is parsed: the parser and the tree recurse
        once per level, and a real state is two levels deep.
    */
    inline constexpr int maximumNestingDepth = 64;

    inline const juce::Identifier stateSchemaAttribute { "stateSchema" };
    inline const juce::Identifier presetIdAttribute    { "presetId" };
    inline const juce::Identifier paramType            { "PARAM" };
    inline const juce::Identifier idProperty           { "id" };
    inline const juce::Identifier valueProperty        { "value" };

    /** Writes a copy of the parameter tree as a state block, naming the preset it holds. */
    void write (juce::ValueTree stateCopy, juce::MemoryBlock& destination);

    /** Checks a block and returns its tree, or an invalid tree when the block must be ignored:
        null, empty, over 1 MiB, no container, not XML, another root, or a schema other than 1 or 2.
    */
    juce::ValueTree read (const void* data, int sizeInBytes, const juce::Identifier& expectedRootType);

    /** Gives every parameter a finite, in-range, legal value: missing and non-finite values take
        the parameter's default, others are clamped and snapped; "presetId" names the preset.
    */
    void repair (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);

    /** The first "PARAM" child whose "id" is exactly paramId, or an invalid tree. */
    juce::ValueTree findParamChild (const juce::ValueTree& state, const juce::String& paramId);

    /** Sets "value" on the child findParamChild finds, appending a new "PARAM" child first if
        there is none.
    */
    void setParamChildValue (juce::ValueTree& state, const juce::String& paramId, float value);

    /** The leading decimal integer of a text, after white space and an optional sign; 0 when
        there are no digits. Saturates instead of overflowing.
    */
    int64_t parseLeadingInteger (const juce::String& text);

    /** The leading decimal number of a text, after white space and an optional sign; 0 when
        there is none, infinite when it is too large for a double.
    */
    double parseLeadingNumber (const juce::String& text);
}
