#include "EditorTestHelpers.h"

#include "services/BrowserLauncher.h"
#include "services/SiteAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    /** Installs a recorder for the test's lifetime. */
    struct RecordingLauncher
    {
        juce::StringArray opened;
        BrowserLauncher::ScopedOverride recorder { [this] (const juce::String& a) { opened.add (a); return true; } };
    };
}

TEST (BrowserLauncher, RefusesAnythingAShellOrAnotherSchemeCouldMisread)
{
    const char* const refused[] =
    {
        "https://www.qirena-audio.com/\"; touch /tmp/x; \"",
        "https://www.qirena-audio.com/'; touch /tmp/x; '",
        "https://www.qirena-audio.com/$(touch /tmp/x)",
        "https://www.qirena-audio.com/${IFS}",
        "https://www.qirena-audio.com/`touch /tmp/x`",
        "https://www.qirena-audio.com/a b",
        "https://www.qirena-audio.com/a\tb",
        "https://www.qirena-audio.com/a\nb",
        "https://www.qirena-audio.com/a\rb",
        "https://www.qirena-audio.com/\x01",
        "https://www.qirena-audio.com/\x7f",
        "https://www.qirena-audio.com/a\\b",
        "https://www.qirena-audio.com/a|b",
        "https://www.qirena-audio.com/<a>",
        "https://www.qirena-audio.com/{a}^",
        "https://www.qirena-audio.com/%zz",
        "https://www.qirena-audio.com/%4",
        "https://www.qirena-audio.com/%",
        "https://www.qirena-audio.com/caf\xc3\xa9",
        "http://www.qirena-audio.com",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "ftp://www.qirena-audio.com",
        "-https://www.qirena-audio.com",
        " https://www.qirena-audio.com",
        "https://",
        "https:///download",
        "https://?x",
        "https:www.qirena-audio.com",
        "",
    };

    RecordingLauncher launcher;

    for (const auto* address : refused)
    {
        const auto text = juce::String::fromUTF8 (address);
        SCOPED_TRACE (text.toStdString());
        EXPECT_FALSE (BrowserLauncher::isAcceptedAddress (text));
        EXPECT_FALSE (BrowserLauncher::openInDefaultBrowser (text));
        EXPECT_FALSE (BrowserLauncher::launchWithSystemOpener (text));
    }

    EXPECT_TRUE (launcher.opened.isEmpty()) << launcher.opened.joinIntoString (" | ");
}

TEST (BrowserLauncher, HandsAcceptedAddressesOnUnchanged)
{
    const juce::String accepted[] =
    {
        SiteAddress::getBaseAddress(),
        "https://www.qirena-audio.com/content/plugins/Vesk1/Vesk1-1.0.61.zip",
        "HTTPS://www.qirena-audio.com/a?x=1&y=2;z=(3)*4+5,6!#part",
        "https://www.qirena-audio.com/file%20name%C3%A9~_-.zip",
        "https://user@www.qirena-audio.com:443/[x]",
    };

    RecordingLauncher launcher;

    for (const auto& address : accepted)
    {
        SCOPED_TRACE (address.toStdString());
        EXPECT_TRUE (BrowserLauncher::isAcceptedAddress (address));
        EXPECT_TRUE (BrowserLauncher::openInDefaultBrowser (address));
    }

    EXPECT_EQ (launcher.opened, juce::StringArray (accepted, juce::numElementsInArray (accepted)));
}

TEST (BrowserLauncher, OverridesNestAndTheOpenersResultIsReported)
{
    juce::StringArray outer, inner;
    const BrowserLauncher::ScopedOverride outerOverride ([&] (const juce::String& a) { outer.add (a); return true; });

    {
        const BrowserLauncher::ScopedOverride innerOverride ([&] (const juce::String& a) { inner.add (a); return false; });
        EXPECT_FALSE (BrowserLauncher::openInDefaultBrowser ("https://www.qirena-audio.com/inner"));
    }

    EXPECT_TRUE (BrowserLauncher::openInDefaultBrowser ("https://www.qirena-audio.com/outer"));
    EXPECT_EQ (inner, juce::StringArray ("https://www.qirena-audio.com/inner"));
    EXPECT_EQ (outer, juce::StringArray ("https://www.qirena-audio.com/outer"));
}

/** Runs the system opener with nothing on PATH but setsid and the stand-ins a test adds: each
    writes its own name and the arguments it was given, one per line, to a file. No browser is
    involved, and none of the machine's own openers can be found.
*/
class SystemOpener : public ::testing::Test
{
protected:
    SystemOpener()
    {
        folder.createDirectory();

        const auto* path = std::getenv ("PATH");
        originalPath = path != nullptr ? path : "";

        for (const auto& dir : juce::StringArray::fromTokens (originalPath, ":", ""))
            if (const auto setsid = juce::File (dir).getChildFile ("setsid"); setsid.existsAsFile() && dir.startsWithChar ('/'))
            {
                setsid.createSymbolicLink (folder.getChildFile ("setsid"), false);
                break;
            }

        setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~SystemOpener() override
    {
        setenv ("PATH", originalPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    void addStandIn (const juce::String& name, bool executable = true) const
    {
        const auto script = folder.getChildFile (name);
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$#\" \"$@\" > \"" + record.getFullPathName() + ".part\"\n"
                                "/bin/mv \"" + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (executable);
    }

    /** The lines the stand-in wrote: its name, its argument count, then each argument. */
    juce::StringArray waitForRecord() const
    {
        for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
            juce::Thread::sleep (10);

        juce::StringArray lines;
        lines.addLines (record.loadFileAsString().trimCharactersAtEnd ("\n"));
        return lines;
    }

    const juce::File folder { juce::File::createTempFile ("vesk-opener") };
    const juce::File record { folder.getChildFile ("arguments.txt") };
    juce::String originalPath;
};

TEST_F (SystemOpener, StartsXdgOpenWithTheAddressAsItsOnlyArgument)
{
    ASSERT_TRUE (folder.getChildFile ("setsid").exists()) << "no setsid on PATH";
    addStandIn ("xdg-open");

    // Characters a shell would split or act on, if one were involved.
    const juce::String address ("https://www.qirena-audio.com/a?x=1&y=2;z=(3)*4#top");

    ASSERT_TRUE (BrowserLauncher::launchWithSystemOpener (address));
    EXPECT_EQ (waitForRecord(), juce::StringArray ("xdg-open", "1", address));
}

// Without the desktop's opener, the system's browser alternatives are tried in turn.
TEST_F (SystemOpener, WithoutXdgOpenTheSystemsBrowserIsStarted)
{
    ASSERT_TRUE (folder.getChildFile ("setsid").exists()) << "no setsid on PATH";

    struct Case { std::vector<const char*> executables; const char* notExecutable; const char* expected; };

    for (const auto& c : { Case { { "sensible-browser", "x-www-browser", "xdg-open" }, nullptr, "xdg-open" },
                           Case { { "sensible-browser", "x-www-browser" }, nullptr, "x-www-browser" },
                           Case { { "sensible-browser" }, nullptr, "sensible-browser" },
                           Case { { "sensible-browser" }, "xdg-open", "sensible-browser" },
                           Case { {}, "x-www-browser", nullptr } })
    {
        for (const auto* name : { "xdg-open", "x-www-browser", "sensible-browser" })
            folder.getChildFile (name).deleteFile();

        record.deleteFile();

        for (const auto* name : c.executables)
            addStandIn (name);

        if (c.notExecutable != nullptr)
            addStandIn (c.notExecutable, false);

        const juce::String address ("https://www.qirena-audio.com/downloads/Vesk1-1.0.61-linux.tar.xz");
        SCOPED_TRACE (c.expected != nullptr ? c.expected : "none");

        if (c.expected == nullptr)
        {
            EXPECT_TRUE (BrowserLauncher::findSystemOpener().isEmpty());
            EXPECT_FALSE (BrowserLauncher::launchWithSystemOpener (address));
            juce::Thread::sleep (200);
            EXPECT_FALSE (record.exists());
            continue;
        }

        EXPECT_EQ (BrowserLauncher::findSystemOpener(), folder.getChildFile (c.expected).getFullPathName());
        ASSERT_TRUE (BrowserLauncher::launchWithSystemOpener (address));
        EXPECT_EQ (waitForRecord(), juce::StringArray (c.expected, "1", address));
    }
}
