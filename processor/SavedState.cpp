#include "SavedState.h"

#include "ParameterLayout.h"
#include "engine/PresetDefinition.h"

#include <charconv>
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

    // The XML rules for names (the same tables JUCE's XmlElement checks its names against).
    bool isNameStartChar (juce::juce_wchar c) noexcept
    {
        return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= 0xc0 && c <= 0xd6) || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff)
            || (c >= 0x370 && c <= 0x37d) || (c >= 0x37f && c <= 0x1fff) || (c >= 0x200c && c <= 0x200d)
            || (c >= 0x2070 && c <= 0x218f) || (c >= 0x2c00 && c <= 0x2fef) || (c >= 0x3001 && c <= 0xd7ff)
            || (c >= 0xf900 && c <= 0xfdcf) || (c >= 0xfdf0 && c <= 0xfffd) || (c >= 0x10000 && c <= 0xeffff);
    }

    bool isNameChar (juce::juce_wchar c) noexcept
    {
        return isNameStartChar (c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9')
            || (c >= 0x300 && c <= 0x36f) || (c >= 0x203f && c <= 0x2040);
    }

    /** What JUCE's parser takes as one name: a run of letters, digits and _ - : . */
    bool isTokenChar (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    /** A look at the XML text before JUCE parses it. JUCE's parser recurses once per level and
        asserts on names that break the XML rules and on encodings other than UTF-8; a real state
        is two levels deep with plain names. Refuses anything deeper than maxDepth, any element or
        attribute name that is not a valid XML name, a non-UTF declared encoding, processing
        instructions inside elements, and start tags it cannot follow.
    */
    class XmlPrescan
    {
    public:
        explicit XmlPrescan (const juce::String& text) : p (text.getCharPointer()) {}

        bool accepts (int maxDepth)
        {
            auto depth = 0;

            while (! p.isEmpty())
            {
                if (p.getAndAdvance() != '<')
                    continue;

                if (startsWith ("!--"))             { skipPast ("-->"); continue; }
                if (startsWith ("![CDATA["))        { skipPast ("]]>"); continue; }

                // Inside an element, JUCE's parser loops for ever on a processing instruction
                // that text follows.
                if (*p == '?' && depth > 0)         return false;
                if (startsWith ("?xml"))            { if (! declarationIsUtf8()) return false; continue; }
                if (*p == '?' || *p == '!')         { skipPast (">"); continue; }

                if (*p == '/')
                {
                    depth = juce::jmax (0, depth - 1);
                    skipPast (">");
                    continue;
                }

                if (++depth > maxDepth)
                    return false;

                bool selfClosing = false;

                if (! readStartTag (selfClosing))
                    return false;

                if (selfClosing)
                    --depth;
            }

            return true;
        }

    private:
        bool startsWith (const char* s) const
        {
            return p.compareUpTo (juce::CharPointer_ASCII (s), (int) std::strlen (s)) == 0;
        }

        void skipPast (const char* terminator)
        {
            while (! p.isEmpty() && ! startsWith (terminator))
                ++p;

            for (auto n = std::strlen (terminator); n > 0 && ! p.isEmpty(); --n)
                ++p;
        }

        void skipWhitespace()
        {
            while (p.isWhitespace())
                ++p;
        }

        /** Reads a name where the parser would; false when it is not a valid XML name. */
        bool readName()
        {
            const auto start = p;

            while (isTokenChar (*p))
                ++p;

            if (p == start)
                return false;

            auto q = start;

            if (! isNameStartChar (q.getAndAdvance()))
                return false;

            while (q != p)
                if (! isNameChar (q.getAndAdvance()))
                    return false;

            return true;
        }

        bool readStartTag (bool& selfClosing)
        {
            skipWhitespace();

            if (! readName())
                return false;

            for (;;)
            {
                skipWhitespace();

                if (*p == '>')                  { ++p; return true; }
                if (*p == '/' && p[1] == '>')   { p += 2; selfClosing = true; return true; }

                if (! readName())
                    return false;

                skipWhitespace();

                if (p.getAndAdvance() != '=')
                    return false;

                skipWhitespace();
                const auto quote = p.getAndAdvance();

                if (quote != '"' && quote != '\'')
                    return false;

                while (! p.isEmpty() && *p != quote)
                    ++p;

                if (p.isEmpty())
                    return false;

                ++p;
            }
        }

        bool declarationIsUtf8()
        {
            const auto start = p;
            skipPast ("?>");
            const auto declaration = juce::String (start, p);
            const auto encoding = declaration.fromFirstOccurrenceOf ("encoding", false, false)
                                             .fromFirstOccurrenceOf ("\"", false, false)
                                             .upToFirstOccurrenceOf ("\"", false, false)
                                             .trim();
            return encoding.isEmpty() || encoding.startsWithIgnoreCase ("utf-");
        }

        juce::String::CharPointerType p;
    };

    /** The number of bytes before the first zero byte (or all of them), or -1 when they are
        not well-formed UTF-8: continuation bytes where expected, shortest forms, no surrogates,
        nothing beyond U+10FFFF.
    */
    int utf8TextLength (const char* text, int maxBytes) noexcept
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (text);
        int i = 0;

        while (i < maxBytes && bytes[i] != 0)
        {
            const auto lead = bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            int extra;
            uint32_t codePoint;

            if (lead >= 0xc2 && lead <= 0xdf)       { extra = 1; codePoint = lead & 0x1fu; }
            else if (lead >= 0xe0 && lead <= 0xef)  { extra = 2; codePoint = lead & 0x0fu; }
            else if (lead >= 0xf0 && lead <= 0xf4)  { extra = 3; codePoint = lead & 0x07u; }
            else                                    return -1;

            if (i + extra >= maxBytes)   // the sequence runs past the text
                return -1;

            for (int k = 1; k <= extra; ++k)
            {
                const auto next = bytes[i + k];

                if ((next & 0xc0) != 0x80)
                    return -1;

                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            const uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

            if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return -1;

            i += extra + 1;
        }

        return i;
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
        const auto& stored = child.getProperty (valueProperty);
        const auto value = (float) (stored.isString() ? parseLeadingNumber (stored.toString()) : (double) stored);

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

double parseLeadingNumber (const juce::String& text)
{
    // std::from_chars rather than JUCE's parser, whose exponent arithmetic overflows on
    // hostile text; the same readings otherwise, independent of the locale.
    const auto utf8 = text.toStdString();
    const auto* p = utf8.data();
    const auto* end = p + utf8.size();

    while (p != end && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) *p))
        ++p;

    auto negative = false;

    if (p != end && (*p == '+' || *p == '-'))
        negative = (*p++ == '-');

    double value = 0.0;
    const auto [last, error] = std::from_chars (p, end, value);

    if (error == std::errc::result_out_of_range)
    {
        // Too large, or too small: the sign of the exponent tells which.
        const auto* exponent = std::find_if (p, last, [] (char c) { return c == 'e' || c == 'E'; });
        const auto tiny = exponent != last && exponent + 1 != last && exponent[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    else if (error != std::errc() || last == p)
        value = 0.0;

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

    // Text that is not UTF-8 is damage. It is refused here: JUCE's own check lets malformed
    // sequences through, and its parser then walks off the end of the text.
    const auto* utf8 = static_cast<const char*> (data) + 8;
    const auto textBytes = utf8TextLength (utf8, juce::jmin (length, sizeInBytes - 8));

    if (textBytes < 0)
        return {};

    const auto text = juce::String::fromUTF8 (utf8, textBytes);

    if (! XmlPrescan (text).accepts (maximumNestingDepth))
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

        if (! findParamChild (state, id).isValid())
            setParamChildValue (state, id, fallback);

        // JUCE's parameter tree adopts every child with the parameter's id, of any type, and
        // the last one wins: each of them gets the same repair, so that none can pass a
        // non-finite or out-of-range value on, not even for a moment.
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
