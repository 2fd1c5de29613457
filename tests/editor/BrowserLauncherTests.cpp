#include "EditorTestHelpers.h"

#include "services/BrowserLauncher.h"
#include "services/SiteAddress.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

namespace
{
    /** Installs a recorder for the test's lifetime. */
    struct RecordingLauncher
    {
        juce::StringArray opened;
        BrowserLauncher::ScopedOverride recorder { [this] (const juce::String& a) { opened.add (a); return true; } };
    };

    /** The first of the names that is an executable file in an absolute folder of the search
        path, tried name by name; empty when there is none. Written apart from the launcher's
        own lookup, with the C library's calls.
    */
    std::string findIndependently (const std::string& searchPath, std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
        {
            for (size_t start = 0; start <= searchPath.size();)
            {
                const auto end = std::min (searchPath.find (':', start), searchPath.size());
                const auto folder = searchPath.substr (start, end - start);
                const auto candidate = folder + "/" + name;
                start = end + 1;

                struct stat info {};

                if (! folder.empty() && folder[0] == '/' && ::stat (candidate.c_str(), &info) == 0
                     && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
                    return candidate;
            }
        }

        return {};
    }

    /** Makes the given folder, made if need be, the process's working folder for its lifetime. */
    struct ScopedWorkingFolder
    {
        explicit ScopedWorkingFolder (const juce::File& folder)
        {
            folder.createDirectory();
            folder.setAsCurrentWorkingDirectory();
        }

        ~ScopedWorkingFolder()  { previous.setAsCurrentWorkingDirectory(); }

        const juce::File previous { juce::File::getCurrentWorkingDirectory() };
    };

    /** For its lifetime, PATH is an empty entry, a relative one and then one new folder, which
        holds setsid and the stand-ins added to it: each writes its own name and the arguments it
        was given, one per line, to a file. The empty and the relative entry name the working
        folder and a folder in it, and both hold strays, setsid and every opener, that record to
        a file of their own. No browser is involved, and none of the machine's own openers can be
        found.
    */
    class StandInOpeners
    {
    public:
        StandInOpeners()
        {
            if (const auto setsid = findIndependently (originalPath, { "setsid" }); ! setsid.empty())
                juce::File (juce::String (setsid)).createSymbolicLink (folder.getChildFile ("setsid"), false);

            for (const auto& dir : { work, work.getChildFile (relativeFolder) })
            {
                dir.createDirectory();

                for (const auto* name : { "setsid", "xdg-open", "x-www-browser", "sensible-browser" })
                    writeStandIn (dir.getChildFile (name), strayRecord);
            }
        }

        ~StandInOpeners()
        {
            folder.deleteRecursively();
        }

        void addStandIn (const juce::String& name, bool executable = true) const
        {
            writeStandIn (folder.getChildFile (name), record, executable);
        }

        /** A script at the given place that records to the given file. */
        static void writeStandIn (const juce::File& script, const juce::File& recordFile, bool executable = true)
        {
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$#\" \"$@\" > \"" + recordFile.getFullPathName() + ".part\"\n"
                                    "/bin/mv \"" + recordFile.getFullPathName() + ".part\" \"" + recordFile.getFullPathName() + "\"\n",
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

        static constexpr const char* relativeFolder = "relative-bin";

        const std::string originalPath { std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "" };
        const juce::File folder { juce::File::createTempFile ("vesk-opener") };
        const juce::File record { folder.getChildFile ("arguments.txt") };
        const juce::File work { folder.getChildFile ("work") };
        const juce::File strayRecord { folder.getChildFile ("stray.txt") };

    private:
        const ScopedEnvironmentVariable path { "PATH", std::string (":") + relativeFolder + ":" + folder.getFullPathName().toStdString() };
        const ScopedWorkingFolder workingFolder { work };
    };
}

TEST (BrowserLauncher, RefusesAnythingAShellOrAnotherSchemeCouldMisread)
{
    // Each row spoils an address that is accepted without it, so that every character of the
    // refused set is shown refused on its own.
    struct SpoiltBy { const char* what; const char* piece; const char* after = "/x"; };

    const SpoiltBy characters[] =
    {
        { "single quote", "'" },         { "backquote", "`" },            { "dollar", "$" },
        { "double quote", "\"" },        { "backslash", "\\" },           { "bar", "|" },
        { "caret", "^" },                { "less than", "<" },            { "greater than", ">" },
        { "opening brace", "{" },        { "closing brace", "}" },        { "space", " " },
        { "tab", "\t" },                 { "newline", "\n" },             { "carriage return", "\r" },
        { "control character", "\x01" }, { "delete", "\x7f" },            { "non-ASCII", "\xc3\xa9" },
        { "'%' at the end", "%", "" },   { "'%' and one digit at the end", "%4", "" },
        { "'%' and no hex digit", "%zz" }, { "'%' and one hex digit", "%4g" },
    };

    const juce::String before ("https://www.qirena-audio.com/download?file=a");

    const char* const refusedAddresses[] =
    {
        "https://www.qirena-audio.com/\"; touch /tmp/x; \"",
        "https://www.qirena-audio.com/'; touch /tmp/x; '",
        "https://www.qirena-audio.com/$(touch /tmp/x)",
        "https://www.qirena-audio.com/${IFS}",
        "https://www.qirena-audio.com/`touch /tmp/x`",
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

    // Should a refusal fail, the launcher finds only a stand-in, never the machine's browser.
    const StandInOpeners openers;
    openers.addStandIn ("xdg-open");
    RecordingLauncher launcher;

    const auto expectRefused = [] (const juce::String& address)
    {
        EXPECT_FALSE (BrowserLauncher::isAcceptedAddress (address));
        EXPECT_FALSE (BrowserLauncher::openInDefaultBrowser (address));
        EXPECT_FALSE (BrowserLauncher::launchWithSystemOpener (address));
    };

    for (const auto& c : characters)
    {
        SCOPED_TRACE (c.what);
        expectRefused (before + juce::String::fromUTF8 (c.piece) + c.after);
        EXPECT_TRUE (BrowserLauncher::isAcceptedAddress (before + c.after));
    }

    for (const auto* address : refusedAddresses)
    {
        SCOPED_TRACE (address);
        expectRefused (juce::String::fromUTF8 (address));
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

// Without PATH, the folders the C library would search. Only the lookup runs here: a launch
// would start the machine's real browser.
TEST (BrowserLauncher, WithoutPathTheSystemsDefaultFoldersAreSearched)
{
    const auto length = ::confstr (_CS_PATH, nullptr, 0);
    ASSERT_GT (length, 0u);
    std::string defaultPath (length, '\0');
    ::confstr (_CS_PATH, defaultPath.data(), length);
    defaultPath.resize (length - 1);

    const auto opener = findIndependently (defaultPath, { "xdg-open", "x-www-browser", "sensible-browser" });
    const auto setsid = findIndependently (defaultPath, { "setsid" });

    if (opener.empty())
        GTEST_SKIP() << "no opener in " << defaultPath;

    ASSERT_FALSE (setsid.empty()) << "no setsid in " << defaultPath;

    for (const auto& value : { std::optional<std::string>(), std::optional<std::string> ("") })
    {
        SCOPED_TRACE (value.has_value() ? "PATH empty" : "PATH unset");
        const ScopedEnvironmentVariable path ("PATH", value);

        EXPECT_EQ (BrowserLauncher::findSystemOpener().toStdString(), opener);
        EXPECT_EQ (BrowserLauncher::findExecutable ("setsid").toStdString(), setsid);
    }
}

/** Runs the system opener with nothing on PATH but setsid, the stand-ins a test adds and the
    strays in the working folder, which must never start.
*/
class SystemOpener : public ::testing::Test,
                     protected StandInOpeners
{
protected:
    void TearDown() override
    {
        EXPECT_FALSE (strayRecord.exists()) << strayRecord.loadFileAsString();
    }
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

// An empty or relative PATH entry names the host's working folder, which may hold anything: no
// program is ever taken from there, neither setsid nor an opener.
TEST_F (SystemOpener, NeverStartsAProgramFromTheWorkingFolder)
{
    ASSERT_TRUE (folder.getChildFile ("setsid").exists()) << "no setsid on PATH";
    addStandIn ("xdg-open");

    const auto standIns = folder.getFullPathName();
    const juce::String address ("https://www.qirena-audio.com/downloads/Vesk1-1.0.61-linux.tar.xz");

    for (const auto& searchPath : { ":" + standIns, ".:" + standIns, juce::String (relativeFolder) + "::" + standIns })
    {
        SCOPED_TRACE (searchPath.toStdString());
        const ScopedEnvironmentVariable pathWithStrays ("PATH", searchPath.toStdString());
        record.deleteFile();
        strayRecord.deleteFile();

        EXPECT_EQ (BrowserLauncher::findExecutable ("setsid"), folder.getChildFile ("setsid").getFullPathName());
        EXPECT_EQ (BrowserLauncher::findSystemOpener(), folder.getChildFile ("xdg-open").getFullPathName());
        ASSERT_TRUE (BrowserLauncher::launchWithSystemOpener (address));
        EXPECT_EQ (waitForRecord(), juce::StringArray ("xdg-open", "1", address));
        EXPECT_FALSE (strayRecord.exists()) << strayRecord.loadFileAsString();
    }
}
