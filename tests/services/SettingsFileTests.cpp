#include "services/SettingsFile.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/ThisTestAgain.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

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

    /** Sets the process umask for the life of the object, and restores the previous one on
        every way out of the test, an ASSERT's early return included.
    */
    class ScopedUmask final
    {
    public:
        explicit ScopedUmask (mode_t mask)
            : saved (::umask (mask))
        {
        }

        ~ScopedUmask()
        {
            ::umask (saved);
        }

        ScopedUmask (const ScopedUmask&) = delete;
        ScopedUmask& operator= (const ScopedUmask&) = delete;

    private:
        const mode_t saved;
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

    /** Set in a writer process of AReaderNeverSeesAPartialOrMissingFile (this program, started
        again by that test): the folder that $XDG_CONFIG_HOME names in the test that started it.
    */
    constexpr auto writerProcessVariable = "VESK_SETTINGS_WRITER_FOLDER";
    constexpr int savesPerWriter = 60;

    /** Beside the settings folder: made once every writer process is waiting for it. */
    juce::File startSignalIn (const juce::File& base)
    {
        return base.getChildFile ("start");
    }

    /** Saves the setting over and over, alternately off and on; returns how many saves failed. */
    int saveAlternately()
    {
        int failed = 0;

        for (int i = 0; i < savesPerWriter; ++i)
            failed += writeTooltipsSetting (i % 2 == 0) ? 0 : 1;

        return failed;
    }

    /** A writer process's part: says it is ready, waits for the start signal and saves into
        the settings folder of the process that started it.
    */
    void saveAsWriterProcess (const juce::File& sharedBase)
    {
        const ScopedEnvironmentVariable xdg ("XDG_CONFIG_HOME", sharedBase.getFullPathName().toStdString());

        ASSERT_TRUE (sharedBase.getChildFile ("ready-" + juce::String (::getpid())).create().wasOk());
        ASSERT_TRUE (MessagePump::runUntil ([&] { return startSignalIn (sharedBase).exists(); }, 30000));
        EXPECT_EQ (saveAlternately(), 0) << "saves failed in writer process " << ::getpid();
    }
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

    const ScopedUmask mask (022);
    ASSERT_TRUE (writeTooltipsSetting (true));
    EXPECT_EQ (modeOf(), 0644u);

    for (const auto mode : { 0600u, 0640u, 0604u })
    {
        ASSERT_EQ (::chmod (file().getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE (writeTooltipsSetting (false));
        EXPECT_EQ (modeOf(), mode) << std::oct << mode;
        EXPECT_EQ (fileBytes(), offText);
    }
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
// must find a whole file every time, never a missing or partial one. Two writers run as threads
// here and two as processes of their own (this program again, in the same settings folder), all
// set off at once; two threads read.
TEST_F (SettingsFileTest, AReaderNeverSeesAPartialOrMissingFile)
{
    if (const auto* sharedBase = std::getenv (writerProcessVariable))
    {
        saveAsWriterProcess (juce::File (juce::String (juce::CharPointer_UTF8 (sharedBase))));
        return;
    }

    ASSERT_TRUE (writeTooltipsSetting (true));

    // Started before this process has threads of its own: ChildProcess allocates between fork
    // and exec.
    std::array<juce::ChildProcess, 2> writerProcesses;

    {
        const ScopedEnvironmentVariable writerFolder (writerProcessVariable, base.getFullPathName().toStdString());
        const auto arguments = commandForThisTestAgain();

        for (auto& process : writerProcesses)
            ASSERT_TRUE (process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }

    const auto readyProcesses = [this] { return base.findChildFiles (juce::File::findFiles, false, "ready-*").size(); };

    if (! MessagePump::runUntil ([&] { return readyProcesses() == (int) writerProcesses.size(); }, 60000))
    {
        for (auto& process : writerProcesses)
            process.kill();

        FAIL() << readyProcesses() << " of the writer processes are ready";
    }

    std::atomic<int> failedWrites { 0 };
    std::atomic<bool> writing { true };

    struct ReadLog
    {
        int reads = 0, badReads = 0;
        std::string firstBadRead;
    };

    std::array<ReadLog, 2> readLogs;

    ASSERT_TRUE (startSignalIn (base).create().wasOk());

    std::vector<std::thread> writers, readers;

    for (int i = 0; i < 2; ++i)
        writers.emplace_back ([&] { failedWrites += saveAlternately(); });

    for (auto& log : readLogs)
    {
        readers.emplace_back ([this, &writing, &log]
        {
            do
            {
                const auto bytes = fileBytes();
                ++log.reads;

                if (bytes != offText && bytes != onText && log.badReads++ == 0)
                    log.firstBadRead = bytes;
            }
            while (writing);
        });
    }

    std::vector<juce::String> outputs;

    for (auto& process : writerProcesses)
    {
        outputs.push_back (process.readAllProcessOutput());
        EXPECT_TRUE (process.waitForProcessToFinish (60000));
    }

    for (auto& writer : writers)
        writer.join();

    writing = false;

    for (auto& reader : readers)
        reader.join();

    for (size_t i = 0; i < writerProcesses.size(); ++i)
        EXPECT_TRUE (writerProcesses[i].getExitCode() == 0 && outputs[i].contains ("[  PASSED  ] 1 test"))
            << "writer process " << i << " failed:\n" << outputs[i];

    EXPECT_EQ (failedWrites.load(), 0) << "in this process";

    for (const auto& log : readLogs)
        EXPECT_EQ (log.badReads, 0) << "of " << log.reads << " reads, the first: \"" << log.firstBadRead << "\"";

    EXPECT_EQ (folderContents(), onlyTheSettingsFile);
}
