#include "SavedState.h"

#include "ParameterLayout.h"
#include "engine/PresetDefinition.h"

#include <cstring>

namespace SavedState
{
namespace
{
    /** The preset index a stored value stands for, by the processor's index rule. */
    int presetIndexFromValue (const juce::var& value)
    {
        const auto v = (float) (double) value;
        return std::isfinite (v) ? (int) juce::jlimit (0.0f, (float) (numPresets - 1), v) : 0;
    }

    /** True when the elements of an XML text nest deeper than limit. Errs on the deep side:
        anything that might open an element counts as one.
    */
    bool nestingDepthExceeds (const juce::String& xml, int limit)
    {
        auto p = xml.getCharPointer();
        auto depth = 0;

        const auto skipPast = [&p] (const char* terminator)
        {
            const auto length = (int) std::strlen (terminator);

            while (! p.isEmpty() && p.compareUpTo (juce::CharPointer_ASCII (terminator), length) != 0)
                ++p;

            for (int i = 0; i < length && ! p.isEmpty(); ++i)
                ++p;
        };

        while (! p.isEmpty())
        {
            if (p.getAndAdvance() != '<')
                continue;

            if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)      { skipPast ("-->"); continue; }
            if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0) { skipPast ("]]>"); continue; }
            if (*p == '?' || *p == '!')                                        { skipPast (">");   continue; }

            if (*p == '/')
            {
                depth = juce::jmax (0, depth - 1);
                skipPast (">");
                continue;
            }

            if (++depth > limit)
                return true;

            // Find the end of this start tag, ignoring '>' and "/>" inside quoted values.
            juce::juce_wchar quote = 0, previous = 0;

            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    if (previous == '/')
                        --depth;

                    break;
                }

                previous = c;
            }
        }

        return false;
    }

    /** Element tree to value tree. Unlike ValueTree::fromXml this skips text content, which
        a value tree cannot hold (and which JUCE would assert on).
    */
    juce::ValueTree treeFromXml (const juce::XmlElement& xml)
    {
        juce::ValueTree tree (xml.getTagName());

        for (int i = 0; i < xml.getNumAttributes(); ++i)
            tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

        for (auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                tree.appendChild (treeFromXml (*child), nullptr);

        return tree;
    }

    float repairedValue (const juce::ValueTree& child, const juce::RangedAudioParameter& parameter, float fallback)
    {
        if (! child.hasProperty (valueProperty))
            return fallback;

        // A text that is no number reads as 0; a double beyond float range turns infinite.
        const auto value = (float) (double) child.getProperty (valueProperty);

        if (! std::isfinite (value))
            return fallback;

        const auto& range = parameter.getNormalisableRange();
        return range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
    }

    void setValue (juce::ValueTree child, float value)
    {
        child.setProperty (valueProperty, (double) value, nullptr);
    }
}

int64_t parseLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    auto negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    int64_t value = 0;

    while (p.isDigit())
    {
        const auto digit = (int64_t) (p.getAndAdvance() - '0');
        value = value > (std::numeric_limits<int64_t>::max() - digit) / 10 ? std::numeric_limits<int64_t>::max()
                                                                            : value * 10 + digit;
    }

    return negative ? -value : value;
}

juce::ValueTree findParamChild (const juce::ValueTree& state, const juce::String& paramId)
{
    for (const auto& child : state)
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == paramId)
            return child;

    return {};
}

void setParamChildValue (juce::ValueTree& state, const juce::String& paramId, float value)
{
    auto child = findParamChild (state, paramId);

    if (! child.isValid())
    {
        child = juce::ValueTree (paramType);
        child.setProperty (idProperty, paramId, nullptr);
        state.appendChild (child, nullptr);
    }

    setValue (child, value);
}

void write (juce::ValueTree stateCopy, juce::MemoryBlock& destination)
{
    // The preset is named from the copy itself, so that name and index always agree. JUCE's
    // parameter tree follows the last child carrying a parameter's id, so that is the one read.
    auto presetIndex = 0;

    for (const auto& child : stateCopy)
        if (child.getProperty (idProperty).toString() == ParameterIds::preset)
            presetIndex = presetIndexFromValue (child.getProperty (valueProperty));

    auto xml = stateCopy.createXml();

    if (xml == nullptr)
        return;

    xml->setAttribute (stateSchemaAttribute, currentSchema);
    xml->setAttribute (presetIdAttribute, getPresetDefinition (presetIndex).name);

    destination.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

juce::ValueTree read (const void* data, int sizeInBytes, const juce::Identifier& expectedRootType)
{
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maximumBlockSize)
        return {};

    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (length, sizeInBytes - 8));

    if (nestingDepthExceeds (text, maximumNestingDepth))
        return {};

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (expectedRootType.toString()))
        return {};

    if (xml->hasAttribute (stateSchemaAttribute))
    {
        const auto schema = parseLeadingInteger (xml->getStringAttribute (stateSchemaAttribute));

        if (schema != 1 && schema != 2)
            return {};
    }

    return treeFromXml (*xml);
}

void repair (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto* id : ParameterIds::all)
    {
        const auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto fallback = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue())));
        const auto first = findParamChild (state, id);

        if (! first.isValid())
        {
            setParamChildValue (state, id, fallback);
            continue;
        }

        // JUCE's parameter tree adopts every child with the parameter's id, of any type, and
        // the last one wins: each of them gets the same repair.
        for (auto child : state)
            if (child.getProperty (idProperty).toString() == id)
                setValue (child, repairedValue (child, *parameter, fallback));
    }

    const auto presetName = state.getProperty (presetIdAttribute).toString().trim();

    if (presetName.isNotEmpty())
    {
        for (int i = 0; i < numPresets; ++i)
        {
            if (presetName.equalsIgnoreCase (presetDefinitions[(size_t) i].name))
            {
                for (auto child : state)
                    if (child.getProperty (idProperty).toString() == ParameterIds::preset)
                        setValue (child, (float) i);

                break;
            }
        }
    }
}
}
