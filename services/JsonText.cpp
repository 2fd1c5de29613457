#include "JsonText.h"

#include <cstring>
#include <limits>
#include <string>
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

    using CharPointer = juce::String::CharPointerType;

    /** Whether the digits from p on, leading zeros skipped, make a number no larger than the
        given decimal text; p is left after the digits.
    */
    bool digitRunFits (CharPointer& p, const char* largest, size_t& significantDigits)
    {
        const auto limit = std::strlen (largest);
        std::string digits;

        for (; isAsciiDigit (*p); ++p)
            if ((! digits.empty() || *p != '0') && digits.size() <= limit)
                digits += (char) *p;

        significantDigits = digits.size();
        return digits.size() < limit || (digits.size() == limit && digits <= largest);
    }

    /** Reads the number that starts at p (a '-' or a digit) as juce::JSON reads it: the integer
        part, and when a '.', 'e' or 'E' follows, what juce::CharacterFunctions::readDoubleValue
        takes from there. Leaves p after it; true when the parser can hold it.

        The parser sums the integer part in an int64 (the magnitude of either sign), then the
        exponent in an int, to which readDoubleValue adds one for each integer digit past its
        eighteenth.
    */
    bool readNumberThatFits (CharPointer& p)
    {
        if (*p == '-')
            p = (p + 1).findEndOfWhitespace();

        size_t integerDigits = 0;
        auto fits = digitRunFits (p, "9223372036854775807", integerDigits);

        if (*p == '.')
            for (++p; isAsciiDigit (*p); ++p) {}

        if (*p == 'e' || *p == 'E')
        {
            auto exponent = p + 1;
            const auto negative = *exponent == '-';

            if (*exponent == '+' || *exponent == '-')
                ++exponent;

            if (isAsciiDigit (*exponent))
            {
                const auto extra = integerDigits > 18 ? (int) (integerDigits - 18) : 0;
                const auto largest = std::to_string (std::numeric_limits<int>::max() - (negative ? 0 : extra));
                size_t exponentDigits = 0;
                p = exponent;
                fits = digitRunFits (p, largest.c_str(), exponentDigits) && fits;
            }
        }

        return fits;
    }

    /** Where the parser reads a value: at the start, in an array and after a property name. */
    bool startsValue (juce::juce_wchar previous) noexcept
    {
        return previous == 0 || previous == '[' || previous == ',' || previous == ':';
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


std::optional<juce::String> makeJsonSafeToParse (const juce::String& jsonText, int maxDepth)
{
    if (! isStrictUtf8 (jsonText))
        return {};

    std::vector<bool> openIsObject;     // the open arrays (false) and objects (true), innermost last
    juce::juce_wchar quote = 0;         // the quote of the string constant being read, or 0
    bool stringIsKey = false, stringIsEmpty = false;
    juce::juce_wchar previous = 0;      // the last character outside strings and white space

    // Built only once a number has to go; until then the text is returned as it is. One buffer,
    // reserved once for the whole text (a number that has to go is longer than "null"): a
    // juce::String grows only to the size asked, so appending to one would copy it whole for
    // every number replaced.
    juce::MemoryOutputStream safeText (0);
    auto copiedUpTo = jsonText.getCharPointer();

    const auto copyUpTo = [&safeText, &copiedUpTo] (CharPointer end)
    {
        safeText.write (copiedUpTo.getAddress(), (size_t) (end.getAddress() - copiedUpTo.getAddress()));
    };

    for (auto p = jsonText.getCharPointer(); ! p.isEmpty();)
    {
        const auto here = p;
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == quote)
            {
                // JUCE makes every name an Identifier, which asserts on an empty one.
                if (stringIsKey && stringIsEmpty)
                    return {};

                quote = 0;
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

        if (c == '-' && previous != 'e' && previous != 'E' && ! isAsciiDigit (*p.findEndOfWhitespace()))
            return {};   // the parser skips white space after a sign and takes the next character as a digit

        if (c == '"' || c == '\'')
        {
            quote = c;
            stringIsEmpty = true;
            stringIsKey = c == '"' && ! openIsObject.empty() && openIsObject.back() && (previous == '{' || previous == ',');
        }
        else if (c == '[' || c == '{')
        {
            if ((int) openIsObject.size() >= maxDepth)
                return {};

            openIsObject.push_back (c == '{');
        }
        else if (c == ']' || c == '}')
        {
            if (! openIsObject.empty())
                openIsObject.pop_back();
        }
        else if ((c == '-' || isAsciiDigit (c)) && startsValue (previous))
        {
            p = here;

            if (! readNumberThatFits (p))
            {
                if (copiedUpTo == jsonText.getCharPointer())
                    safeText.preallocate (jsonText.getNumBytesAsUTF8());

                copyUpTo (here);
                safeText << "null";
                copiedUpTo = p;
            }

            previous = '0';
            continue;
        }

        previous = c;
    }

    if (copiedUpTo == jsonText.getCharPointer())
        return jsonText;

    copyUpTo (jsonText.getCharPointer().findTerminatingNull());
    return safeText.toUTF8();
}

juce::var parseUntrustedJson (const juce::String& jsonText, int maxDepth)
{
    if (const auto safeText = makeJsonSafeToParse (jsonText, maxDepth))
        return juce::JSON::parse (*safeText);

    return {};
}
