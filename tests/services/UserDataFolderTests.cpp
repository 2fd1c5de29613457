/*
 * Checks how getUserDataFolder picks its folder. An absolute XDG_CONFIG_HOME that is not the root
 * wins. Otherwise HOME plus ".config" is used, and when HOME is relative, empty or unset the
 * passwd home is used instead. Each table case sets both variables, then expand turns the
 * "<passwd>" marker into the real passwd home before the paths are compared. The second test
 * checks that looking the folder up only computes a path and creates no folder on disk.
 */
#include "services/UserDataFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace
{
    /** The passwd entry's home folder, looked up here with the plain call. */
    std::string passwdHome()
    {
        // Yields "" when the user has no passwd entry or the entry has no home folder.
        const auto* entry = getpwuid (getuid());
        return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
    }

    struct FolderCase
    {
        const char* name;
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> home;
        // A case's name is only printed with a failed check, so that the failing case can be
        // found.
        std::string expected;       // "" means no folder; "<passwd>" is the passwd home
    };

    std::string expand (const std::string& expected)
    {
        const std::string marker = "<passwd>";

        // rfind with start position 0 can only match at the very beginning, so it works as a
        // prefix test; expectations without the marker pass through unchanged.
        if (expected.rfind (marker, 0) != 0)
            return expected;

        const auto home = passwdHome();

        // An empty or relative passwd home leaves no usable folder, so the case then expects an
        // empty path.
        if (home.empty() || home[0] != '/')
            return {};

        // Trimming the slash keeps a root home from doubling it: home "/" becomes "" and then
        // "/.config/Qirena/Vesk1", not "//.config/Qirena/Vesk1".
        return juce::File (home).getFullPathName().trimCharactersAtEnd ("/").toStdString()
                 + expected.substr (marker.size());
    }
}

TEST (UserDataFolder, FollowsXdgConfigHomeThenHome)
{
    const std::vector<FolderCase> cases {
        { "absolute XDG wins",           "/tmp/cfg",   "/home/u",  "/tmp/cfg/Qirena/Vesk1" },
        { "trailing slash",              "/tmp/cfg/",  "/home/u",  "/tmp/cfg/Qirena/Vesk1" },
        { "relative XDG is ignored",     "cfg",        "/home/u",  "/home/u/.config/Qirena/Vesk1" },
        { "empty XDG is ignored",        "",           "/home/u",  "/home/u/.config/Qirena/Vesk1" },
        { "unset XDG",                   std::nullopt, "/home/u",  "/home/u/.config/Qirena/Vesk1" },
        { "XDG at the root is unusable", "/",          "/home/u",  "/home/u/.config/Qirena/Vesk1" },
        { "XDG that resolves to root",   "/tmp/..",    "/home/u",  "/home/u/.config/Qirena/Vesk1" },
        { "home at the root",            std::nullopt, "/",        "/.config/Qirena/Vesk1" },
        { "relative home: passwd",       std::nullopt, "home/u",   "<passwd>/.config/Qirena/Vesk1" },
        { "empty home: passwd",          "",           "",         "<passwd>/.config/Qirena/Vesk1" },
        { "unset home: passwd",          std::nullopt, std::nullopt, "<passwd>/.config/Qirena/Vesk1" },
    };

    for (const auto& c : cases)
    {
        // Declared inside the loop body, so each case's pair of variables goes out of scope before
        // the next case sets its own.
        const ScopedEnvironmentVariable xdg ("XDG_CONFIG_HOME", c.xdgConfigHome);
        const ScopedEnvironmentVariable home ("HOME", c.home);

        const auto folder = getUserDataFolder();
        const auto expected = expand (c.expected);

        EXPECT_EQ (folder.getFullPathName().toStdString(), expected) << c.name;

        // Never the root's own children, whatever the environment.
        EXPECT_NE (folder.getParentDirectory().getParentDirectory(), juce::File ("/")) << c.name;
    }
}

TEST (UserDataFolder, LookingUpCreatesNothing)
{
    const auto unique = makeUniqueTemporaryFolder ("vesk-folder-test");
    // The "config" child is never created, so whether it exists afterwards shows whether the
    // lookup made anything.
    const auto base = unique.getChildFile ("config");
    const ScopedEnvironmentVariable xdg ("XDG_CONFIG_HOME", base.getFullPathName().toStdString());

    EXPECT_EQ (getUserDataFolder(), base.getChildFile ("Qirena").getChildFile ("Vesk1"));
    EXPECT_FALSE (base.exists());
    // The lookup creates nothing, so only the unique temporary folder is left to remove.
    unique.deleteRecursively();
}
