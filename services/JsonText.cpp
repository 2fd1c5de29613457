#include "JsonText.h"

#include <vector>

namespace
{
    bool isAsciiDigit (juce::juce_wchar c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    /** The length of the valid UTF-8 sequence at bytes, or 0 when none starts there. */
    int validUtf8SequenceLength (const juce::uint8* bytes)
    {
        const auto lead = bytes[0];

        if (lead < 0x80)
            return 1;

        int extra = 0;
        juce::uint32 codePoint = 0, smallest = 0;

        if      (lead >= 0xc2 && lead <= 0xdf)  { extra = 1; codePoint = lead & 0x1fu; smallest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef)  { extra = 2; codePoint = lead & 0x0fu; smallest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { extra = 3; codePoint = lead & 0x07u; smallest = 0x10000; }
        else                                    return 0;

        for (int i = 1; i <= extra; ++i)
        {
            if ((bytes[i] & 0xc0) != 0x80)
                return 0;   // also at the terminating zero

            codePoint = (codePoint << 6) | (bytes[i] & 0x3fu);
        }

        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return 0;

        return 1 + extra;
    }
}

bool isStrictUtf8 (const juce::String& text)
{
    for (auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8()); *bytes != 0;)
    {
        const auto length = validUtf8SequenceLength (bytes);

        if (length == 0)
            return false;

        bytes += length;
    }

    return true;
}

juce::String withValidUtf8 (const juce::String& text)
{
    if (isStrictUtf8 (text))
        return text;

    juce::MemoryOutputStream repaired;

    for (auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8()); *bytes != 0;)
    {
        if (const auto length = validUtf8SequenceLength (bytes); length > 0)
        {
            repaired.write (bytes, (size_t) length);
            bytes += length;
        }
        else
        {
            repaired << "\xef\xbf\xbd";
            ++bytes;
        }
    }

    return repaired.toUTF8();
}


bool isJsonSafeToParse (const juce::String& jsonText, int maxDepth)
{
    constexpr int maxIntegerDigits = 18, maxExponentDigits = 9;

    if (! isStrictUtf8 (jsonText))
        return false;

    std::vector<bool> openIsObject;     // the open arrays (false) and objects (true), innermost last
    juce::juce_wchar quote = 0;         // the quote of the string constant being read, or 0
    bool stringIsKey = false, stringIsEmpty = false;
    juce::juce_wchar previous = 0;      // the last character outside strings and white space
    juce::juce_wchar beforePrevious = 0;
    int digitRunLength = 0, digitRunLimit = 0;

    for (auto p = jsonText.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == quote)
            {
                // JUCE makes every name an Identifier, which asserts on an empty one.
                if (stringIsKey && stringIsEmpty)
                    return false;

                quote = 0;
                beforePrevious = previous;
                previous = c;
                continue;
            }

            stringIsEmpty = false;

            if (c == '\\' && ! p.isEmpty())
                p.getAndAdvance();

            continue;
        }

        if (juce::CharacterFunctions::isWhitespace (c))
            continue;

        if (c == '"' || c == '\'')
        {
            quote = c;
            stringIsEmpty = true;
            stringIsKey = c == '"' && ! openIsObject.empty() && openIsObject.back() && (previous == '{' || previous == ',');
        }
        else if (c == '[' || c == '{')
        {
            if ((int) openIsObject.size() >= maxDepth)
                return false;

            openIsObject.push_back (c == '{');
        }
        else if (c == ']' || c == '}')
        {
            if (! openIsObject.empty())
                openIsObject.pop_back();
        }
        else if (isAsciiDigit (c))
        {
            // The parser adds up an integer part in an int64 and an exponent in an int, both
            // without overflow checks; a fraction's digits it caps itself.
            if (isAsciiDigit (previous))
            {
                ++digitRunLength;
            }
            else
            {
                const auto isExponent = previous == 'e' || previous == 'E'
                                         || ((previous == '+' || previous == '-') && (beforePrevious == 'e' || beforePrevious == 'E'));
                digitRunLength = 1;
                digitRunLimit = previous == '.' ? 0 : (isExponent ? maxExponentDigits : maxIntegerDigits);
            }

            if (digitRunLimit > 0 && digitRunLength > digitRunLimit)
                return false;
        }
        else if (c == '-' && previous != 'e' && previous != 'E')
        {
            // A sign: the parser skips white space after it and takes the next character as a digit.
            juce::juce_wchar following = 0;

            for (auto next = p; ! next.isEmpty();)
            {
                following = next.getAndAdvance();

                if (! juce::CharacterFunctions::isWhitespace (following))
                    break;
            }

            if (! isAsciiDigit (following))
                return false;
        }

        beforePrevious = previous;
        previous = c;
    }

    return true;
}
