#include "UpdateManifest.h"

#include "SiteAddress.h"

#include <vector>

namespace
{
    constexpr const char* httpsPrefix = "https://";
    constexpr const char* httpPrefix  = "http://";
    constexpr int httpsPrefixLength   = 8;

    /** Strings and numbers as their text; anything else (object, array, boolean, null) is no
        text at all. A version or a link never reads as "Object 0x...", "[Array]" or "1".
    */
    juce::String scalarText (const juce::var& value)
    {
        if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
            return value.toString();

        return {};
    }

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

    /** The text with each byte that starts no valid UTF-8 sequence replaced by U+FFFD. */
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

    /** Browsers drop tabs and line breaks inside an address and some stop at spaces, so an
        address holding any of them may not mean what the text seems to say.
    */
    bool hasWhiteSpaceOrControl (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c <= 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || juce::CharacterFunctions::isWhitespace (c))
                return true;
        }

        return false;
    }

    bool isValidPort (const juce::String& port)
    {
        if (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789"))
            return false;

        const auto number = port.getIntValue();
        return number >= 1 && number <= 65535;
    }

    /** The address text is read here rather than through juce::URL::getDomain, which stops at
        the first ':' and so would take "https://<site>:@elsewhere/" for the site.
    */
    bool isTrustedAddressText (const juce::String& address)
    {
        if (address.isEmpty() || ! isStrictUtf8 (address) || hasWhiteSpaceOrControl (address)
             || ! address.startsWithIgnoreCase (httpsPrefix))
            return false;

        const auto rest = address.substring (httpsPrefixLength);
        auto authorityEnd = rest.length();

        for (auto terminator : { '/', '?', '#' })
        {
            const auto index = rest.indexOfChar (terminator);

            if (index >= 0)
                authorityEnd = juce::jmin (authorityEnd, index);
        }

        const auto authority = rest.substring (0, authorityEnd);

        // Only ASCII is compared, so no case mapping can turn another name into the site's.
        for (const auto c : authority)
            if (c >= 0x80 || c == '@')
                return false;

        auto host = authority;
        const auto colon = authority.indexOfChar (':');

        if (colon >= 0)
        {
            if (! isValidPort (authority.substring (colon + 1)))
                return false;

            host = authority.substring (0, colon);
        }

        host = host.toLowerCase();
        const auto siteHost = SiteAddress::getHost();

        return siteHost.isNotEmpty() && (host == siteHost || host == "www." + siteHost);
    }

    /** The first run of decimal digits in a version part, without leading zeros ("" for 0). */
    std::string versionNumberDigits (const juce::String& part)
    {
        std::string digits;
        bool inRun = false;

        for (auto p = part.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (isAsciiDigit (c))
            {
                inRun = true;

                if (! digits.empty() || c != '0')
                    digits += (char) c;
            }
            else if (inRun)
            {
                break;
            }
        }

        return digits;
    }

    /** Compares two runs of digits as numbers of any length. */
    int compareDigitRuns (const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;

        const auto order = a.compare (b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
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

juce::String getManifestPlatformKey (int platform)
{
    switch (platform)
    {
        case 0:  return "mac";
        case 1:  return "win";
        case 2:  return "linux";
        default: return {};
    }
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

UpdateManifestInfo parseUpdateManifest (const juce::String& text, int platform)
{
    if (! isJsonSafeToParse (text, manifestMaxNestingDepth))
        return {};

    const auto manifest = juce::JSON::parse (text);

    if (! manifest.isObject())
        return {};

    const auto version = scalarText (manifest.getProperty ("latestVersion", {})).trim();

    if (version.isEmpty())
        return {};

    auto picked = pickPlatformArtifact (manifest.getProperty ("artifacts", {}), platform);

    if (! picked.valid)
        picked = pickPlatformArtifact (manifest.getProperty ("downloads", {}), platform);

    UpdateManifestInfo info;
    info.valid = true;
    info.latestVersion = version;
    info.downloadUrl = picked.downloadUrl;
    return info;
}

UpdateManifestInfo pickPlatformArtifact (const juce::var& entries, int platform)
{
    const auto key = getManifestPlatformKey (platform);

    if (key.isEmpty() || ! entries.isObject() || ! entries.hasProperty (key))
        return {};

    const auto entry = entries.getProperty (key, {});
    juce::String candidate;

    if (entry.isString())
        candidate = entry.toString();
    else if (entry.isObject())
        candidate = scalarText (entry.getProperty ("url", {}));
    else
        return {};

    UpdateManifestInfo info;
    info.downloadUrl = normaliseDownloadUrl (candidate);
    info.valid = info.downloadUrl.isNotEmpty();
    return info;
}

juce::String normaliseDownloadUrl (const juce::String& link)
{
    if (! isStrictUtf8 (link))
        return {};

    auto text = link.trim();

    if (text.isEmpty())
        return {};

    if (! text.startsWithIgnoreCase (httpsPrefix) && ! text.startsWithIgnoreCase (httpPrefix))
        text = SiteAddress::getBaseAddress() + (text.startsWithChar ('/') ? "" : "/") + text;

    // Not parsed by juce::URL, which decodes the query's escapes and asserts when they are
    // no UTF-8 ("?v=%ff"); the authority is read from the whole text.
    return isTrustedDownloadUrl (juce::URL::createWithoutParsing (text)) ? text : juce::String();
}

bool isTrustedDownloadUrl (const juce::URL& address)
{
    return isTrustedAddressText (address.toString (false));
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (withValidUtf8 (a).trim(), ".", "");
    const auto partsB = juce::StringArray::fromTokens (withValidUtf8 (b).trim(), ".", "");
    const auto count = juce::jmax (partsA.size(), partsB.size());

    for (int i = 0; i < count; ++i)
    {
        // A missing part reads as 0, which is the empty run of digits.
        const auto order = compareDigitRuns (versionNumberDigits (partsA[i]), versionNumberDigits (partsB[i]));

        if (order != 0)
            return order;
    }

    return 0;
}
