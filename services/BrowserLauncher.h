#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens web pages in the user's default browser: the maker's site from the header, and an
    accepted download address from the Update page. Every page the plug-in opens goes through
    here, so that one check guards them all and tests can put a recorder in place of the browser.
*/
namespace BrowserLauncher
{
    /** True for an "https://" address (scheme in any letter case) with a host, made only of the
        characters RFC 3986 allows, '%' only as the start of a %XX escape, and without '$' and
        '\'': every character of an accepted address is then inert inside either kind of shell
        quotes, so no helper further down the line can be tricked into running it.
    */
    bool isAcceptedAddress (const juce::String& address);

    /** Opens an accepted address in the default browser, or hands it to the recorder that a
        ScopedOverride has installed. Returns false, and opens nothing, for an address that is
        not accepted or when the browser could not be started. Message thread.
    */
    bool openInDefaultBrowser (const juce::String& address);

    /** The full path of the program with the given name, found as an executable file in an
        absolute folder of PATH, or of the system's default path (confstr (_CS_PATH)) when PATH
        is unset or empty. Empty and relative entries are skipped, so the host's working folder
        never supplies a program. Empty when there is none.
    */
    juce::String findExecutable (const juce::String& name);

    /** The program that opens web pages here: the first of "xdg-open", then Debian's
        "x-www-browser" and "sensible-browser" (the system's browser alternatives), found by
        findExecutable. Empty when there is none.
    */
    juce::String findSystemOpener();

    /** What openInDefaultBrowser does when no recorder is installed: starts findSystemOpener()
        with the address as its one argument (an argument list, never a shell), detached into a
        session of its own by setsid (also found by findExecutable, and started by its full path)
        so that nothing is left behind for this process to reap. Refuses what
        openInDefaultBrowser refuses, and returns false when there is no opener or no setsid.
    */
    bool launchWithSystemOpener (const juce::String& address);

    /** For its lifetime, openInDefaultBrowser hands every accepted address to the given function
        instead of starting a browser; the function's result is what openInDefaultBrowser
        returns. Overrides nest: the innermost one wins, and the previous one is back when it
        ends. Create and destroy them on one thread, innermost last.
    */
    class ScopedOverride
    {
    public:
        using Opener = std::function<bool (const juce::String& address)>;

        explicit ScopedOverride (Opener opener);
        ~ScopedOverride();

    private:
        friend bool openInDefaultBrowser (const juce::String&);

        Opener opener;
        ScopedOverride* previous = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
}
