#include "services/SettingsFile.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace
{
    const std::string offText = R"({"tooltips": false})";
    const std::string onText = R"({"tooltips": true})";

    /** Lowers the largest file this process may write, so that writing beyond it fails the way
        a full disk does (EFBIG instead of ENOSPC, after a partial write). Works for root, for
        whom permission tricks prove nothing.
    */
    class ScopedFileSizeLimit final
    {
    public:
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &saved);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);

            auto limited = saved;
            limited.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limited);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &saved);
            std::signal (SIGXFSZ, previousHandler);
        }

        ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
        ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

    private:
        rlimit saved {};
        void (*previousHandler) (int) = nullptr;
    };

    /** A fresh configuration folder per test, through $XDG_CONFIG_HOME as in real use. */
    class SettingsFileTest : public ::testing::Test
    {
    protected:
        SettingsFileTest()
            : base (makeUniqueTemporaryFolder ("vesk-settings-test")),
              xdg ("XDG_CONFIG_HOME", base.getFullPathName().toStdString())
        {
            base.createDirectory();
        }

        ~SettingsFileTest() override
        {
            base.deleteRecursively();
        }

        juce::File folder() const   { return base.getChildFile ("Qirena").getChildFile ("Vesk1"); }
        juce::File file() const     { return folder().getChildFile ("settings.json"); }

        void putFile (const std::string& bytes) const
        {
            ASSERT_TRUE (folder().createDirectory().wasOk());
            ASSERT_TRUE (file().replaceWithData (bytes.data(), bytes.size()));
        }

        /** The file's bytes, read through one open file (JUCE's loadFileAsData looks the path up
            twice and so mixes two files when the file is swapped in between).
        */
        std::string fileBytes() const
        {
            std::ifstream in (file().getFullPathName().toStdString(), std::ios::binary);

            if (! in)
                return "<unreadable>";

            return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
        }

        /** Everything in the folder, hidden entries included. */
        std::vector<std::string> folderContents() const
        {
            std::vector<std::string> names;

            for (const auto& entry : folder().findChildFiles (juce::File::findFilesAndDirectories, false))
                names.push_back (entry.getFileName().toStdString());

            return names;
        }

        const juce::File base;
        const ScopedEnvironmentVariable xdg;
    };

    const std::vector<std::string> onlyTheSettingsFile { "settings.json" };
}

TEST_F (SettingsFileTest, MissingFileGivesTheDefaultAndCreatesNothing)
{
    EXPECT_EQ (getSettingsFile(), file());
    EXPECT_TRUE (readTooltipsSetting());
    EXPECT_FALSE (base.getChildFile ("Qirena").exists());
}

TEST_F (SettingsFileTest, WithoutAFolderNothingIsReadOrWritten)
{
    EXPECT_TRUE (readTooltipsSetting (juce::File()));
    EXPECT_FALSE (writeTooltipsSetting (juce::File(), false));
}

TEST_F (SettingsFileTest, OnlyABooleanOrAStringTurnsTheSettingOff)
{
    struct Case { std::string text; bool expected; };

    const std::vector<Case> cases {
        // Not a JSON object: the default.
        { "",                                           true },
        { "not json",                                   true },
        { R"({"tooltips": false)",                      true },
        { R"([{"tooltips": false}])",                   true },
        { R"("false")",                                 true },
        { "false",                                      true },

        // Booleans as they are.
        { offText,                                      false },
        { onText,                                       true },
        { "{\r\n  \"tooltips\": false\r\n}\r\n",        false },

        // Strings: "false" in any case with any white space around it, everything else on.
        { R"({"tooltips": "false"})",                   false },
        { R"({"tooltips": "  FaLsE \t"})",              false },
        { R"({"tooltips": "\r\n FALSE\n"})",            false },
        { R"({"tooltips": "no"})",                      true },
        { R"({"tooltips": "0"})",                       true },
        { R"({"tooltips": "off"})",                     true },
        { R"({"tooltips": ""})",                        true },
        { R"({"tooltips": "fal se"})",                  true },
        { R"({"tooltips": "falsely"})",                 true },

        // Any other kind of value, or none: the default.
        { R"({"tooltips": 0})",                         true },
        { R"({"tooltips": 0.0})",                       true },
        { R"({"tooltips": null})",                      true },
        { R"({"tooltips": []})",                        true },
        { R"({"tooltips": [false]})",                   true },
        { R"({"tooltips": {}})",                        true },
        { R"({"tooltips": {"tooltips": false}})",       true },
        { R"({"Tooltips": false})",                     true },
        { R"({})",                                      true },

        // Other members are ignored.
        { R"({"theme": "dark", "tooltips": false, "sizes": [1, 2]})", false },
        { R"({"theme": false})",                        true },
        { R"({"tooltips": false, "x": 12345678901234567890})", false },
        { R"({"x": [-1e99999999999], "tooltips": false})", false },
        { R"({"tooltips": 12345678901234567890})",      true },

        // A byte-order mark, as some editors write one.
        { "\xEF\xBB\xBF" + offText,                     false },
    };

    for (const auto& c : cases)
    {
        putFile (c.text);
        EXPECT_EQ (readTooltipsSetting(), c.expected) << c.text;
    }
}

TEST_F (SettingsFileTest, AHostileFileGivesTheDefaultWithoutCrashingOrBlocking)
{
    // Each of these says "off" somewhere, so a default of "on" shows it was not taken in.
    const auto deep = std::string (200000, '[') + std::string (200000, ']');
    putFile ("{\"tooltips\": false, \"x\": " + deep + "}");
    EXPECT_TRUE (readTooltipsSetting()) << "a nest deep enough to overflow the parser's stack";

    putFile (offText + std::string (100 * 1024, ' '));
    EXPECT_TRUE (readTooltipsSetting()) << "a file far larger than any settings file";

    // A FIFO in the file's place would block a plain read until a writer came along.
    ASSERT_TRUE (file().deleteFile());
    ASSERT_EQ (::mkfifo (file().getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (readTooltipsSetting());
}

TEST_F (SettingsFileTest, SavingWritesTheOneLineObjectAndReadsBack)
{
    ASSERT_FALSE (base.getChildFile ("Qirena").exists());

    for (const auto& [value, text] : { std::pair { false, offText }, std::pair { true, onText }, std::pair { false, offText } })
    {
        ASSERT_TRUE (writeTooltipsSetting (value));
        EXPECT_EQ (fileBytes(), text);
        EXPECT_EQ (readTooltipsSetting(), value);
        EXPECT_EQ (folderContents(), onlyTheSettingsFile);
    }
}

TEST_F (SettingsFileTest, SavingDropsOtherMembers)
{
    putFile (R"({"theme": "dark", "tooltips": true, "sizes": [1, 2]})");

    ASSERT_TRUE (writeTooltipsSetting (false));
    EXPECT_EQ (fileBytes(), offText);
}

// A user who made the file private (or shared it with a group) keeps that through every save;
// a new file gets 0644 less the umask, as any file the user creates.
TEST_F (SettingsFileTest, SavingKeepsTheFilesPermissions)
{
    const auto modeOf = [this]
    {
        struct stat info {};
        return ::stat (file().getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0u;
    };

    const auto mask = ::umask (022);
    ASSERT_TRUE (writeTooltipsSetting (true));
    EXPECT_EQ (modeOf(), 0644u);

    for (const auto mode : { 0600u, 0640u, 0604u })
    {
        ASSERT_EQ (::chmod (file().getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE (writeTooltipsSetting (false));
        EXPECT_EQ (modeOf(), mode) << std::oct << mode;
        EXPECT_EQ (fileBytes(), offText);
    }

    ::umask (mask);
}

TEST_F (SettingsFileTest, ADirectoryInPlaceOfTheFileIsLeftAlone)
{
    ASSERT_TRUE (file().createDirectory().wasOk());

    EXPECT_TRUE (readTooltipsSetting());
    EXPECT_FALSE (writeTooltipsSetting (false));
    EXPECT_TRUE (file().isDirectory());
    EXPECT_EQ (folderContents(), onlyTheSettingsFile);
}

TEST_F (SettingsFileTest, AFileInPlaceOfAFolderFailsTheSave)
{
    const auto blocker = base.getChildFile ("Qirena");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    EXPECT_FALSE (writeTooltipsSetting (false));
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
    EXPECT_TRUE (readTooltipsSetting());
}

TEST_F (SettingsFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE (writeTooltipsSetting (false));

    {
        // Room for a few bytes of the new text, as on a disk that fills up mid-write.
        const ScopedFileSizeLimit limit (4);
        EXPECT_FALSE (writeTooltipsSetting (true));
    }

    EXPECT_EQ (fileBytes(), offText);
    EXPECT_FALSE (readTooltipsSetting());
    EXPECT_EQ (folderContents(), onlyTheSettingsFile);
}

// Several editors, in one process or several, save the same file; one that reads it meanwhile
// must find a whole file every time, never a missing or partial one.
TEST_F (SettingsFileTest, AReaderNeverSeesAPartialOrMissingFile)
{
    ASSERT_TRUE (writeTooltipsSetting (true));

    std::atomic<bool> done { false };
    std::atomic<int> failedWrites { 0 };

    std::thread writer ([&]
    {
        for (int i = 0; i < 60; ++i)
            if (! writeTooltipsSetting (i % 2 == 0))
                ++failedWrites;

        done = true;
    });

    int reads = 0, badReads = 0;

    while (! done || reads == 0)
    {
        const auto bytes = fileBytes();
        badReads += (bytes != offText && bytes != onText) ? 1 : 0;
        ++reads;
    }

    writer.join();

    EXPECT_EQ (failedWrites.load(), 0);
    EXPECT_EQ (badReads, 0) << "of " << reads << " reads";
    EXPECT_EQ (folderContents(), onlyTheSettingsFile);
}
