#include "BrowserLauncher.h"

#include <unistd.h>

#include <mutex>

namespace BrowserLauncher
{
namespace
{
    std::mutex overrideLock;
    ScopedOverride* currentOverride = nullptr;

    bool isHexDigit (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::getHexDigitValue (c) >= 0;
    }

    /** RFC 3986's unreserved, gen-delims and sub-delims, less '$' and '\''; '%' is handled on
        its own.
    */
    bool isAllowedCharacter (juce::juce_wchar c) noexcept
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return true;

        return c != 0 && juce::CharPointer_ASCII ("-._~:/?#[]@!&()*+,;=").indexOf (c) >= 0;
    }
}

bool isAcceptedAddress (const juce::String& address)
{
    constexpr int schemeLength = 8;   // "https://"

    if (! address.startsWithIgnoreCase ("https://"))
        return false;

    const auto authority = address.substring (schemeLength).initialSectionNotContaining ("/?#");

    if (authority.isEmpty())
        return false;

    for (auto p = address.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '%')
        {
            if (! isHexDigit (p.getAndAdvance()) || ! isHexDigit (p.getAndAdvance()))
                return false;

            continue;
        }

        if (! isAllowedCharacter (c))
            return false;
    }

    return true;
}

juce::String findExecutable (const juce::String& name)
{
    auto searchPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    // Without PATH, the folders the C library would search: the system's default path.
    if (searchPath.isEmpty())
    {
        if (const auto length = ::confstr (_CS_PATH, nullptr, 0); length > 0)
        {
            juce::HeapBlock<char> buffer (length);
            ::confstr (_CS_PATH, buffer, length);
            searchPath = buffer.get();
        }
    }

    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", ""))
    {
        // Only absolute folders: an empty or relative entry would name the host's working folder.
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

juce::String findSystemOpener()
{
    // The desktop's own opener first; without it, Debian's choices of the system's browser.
    for (const auto* name : { "xdg-open", "x-www-browser", "sensible-browser" })
        if (auto opener = findExecutable (name); opener.isNotEmpty())
            return opener;

    return {};
}

bool launchWithSystemOpener (const juce::String& address)
{
    if (! isAcceptedAddress (address))
        return false;

    // setsid would report success before finding out that the opener is missing, so the
    // opener is looked up here, and started by its full path. So is setsid itself: started by
    // name, the C library's own search would try the working folder for an empty PATH entry.
    const auto opener = findSystemOpener();
    const auto setsid = findExecutable ("setsid");

    if (opener.isEmpty() || setsid.isEmpty())
        return false;

    // setsid forks and exits at once: the opener and the browser it starts belong to no one
    // here, and the short-lived setsid is reaped below. No shell sees the address.
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { setsid, "--fork", opener, address }, 0))
        return false;

    return process.waitForProcessToFinish (2000) && process.getExitCode() == 0;
}

bool openInDefaultBrowser (const juce::String& address)
{
    if (! isAcceptedAddress (address))
        return false;

    ScopedOverride::Opener opener;

    {
        const std::scoped_lock lock (overrideLock);

        if (currentOverride != nullptr)
            opener = currentOverride->opener;
    }

    if (opener != nullptr)
        return opener (address);

    return launchWithSystemOpener (address);
}

//==============================================================================
ScopedOverride::ScopedOverride (Opener openerToUse)
    : opener (openerToUse != nullptr ? std::move (openerToUse) : [] (const juce::String&) { return false; })
{
    const std::scoped_lock lock (overrideLock);
    previous = currentOverride;
    currentOverride = this;
}

ScopedOverride::~ScopedOverride()
{
    const std::scoped_lock lock (overrideLock);
    jassert (currentOverride == this);   // overrides must end innermost first
    currentOverride = previous;
}
}
