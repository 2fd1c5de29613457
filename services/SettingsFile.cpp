#include "services/SettingsFile.h"

#include "services/JsonText.h"
#include "services/UserDataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace
{
    constexpr auto tooltipsKey = "tooltips";

    // The file holds one short object. Anything much larger, or nested deeper than a few
    // levels, is not a settings file this plug-in wrote, and is not worth reading on the
    // message thread (a deep enough nest would run the JSON parser out of stack).
    constexpr juce::int64 maxSettingsFileBytes = 64 * 1024;
    constexpr int maxSettingsNestingDepth = 32;

    /** Only a regular file is read: a FIFO or a device in its place would block the reader. */
    bool isReadableSettingsFile (const juce::File& file)
    {
        struct stat info {};

        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
                && S_ISREG (info.st_mode)
                && info.st_size <= maxSettingsFileBytes;
    }

    juce::String makeSettingsText (bool tooltipsEnabled)
    {
        auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
        object->setProperty (tooltipsKey, tooltipsEnabled);
        return juce::JSON::toString (juce::var (object.get()), true);
    }

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            data += written;
            size -= (size_t) written;
        }

        return true;
    }

    /** Opens a new hidden file beside the target, named so that no other writer, in this
        process or another, picks the same one. Returns -1 when none can be created.

        The new file gets the target's permission bits when there is a target (a user who made
        the file private keeps it private), else 0644 less the umask. It is created private and
        given those bits before anything is written to it, so the text is never readable more
        widely than the file it replaces.
    */
    int createTemporaryFileBeside (const juce::File& target, juce::File& temporary)
    {
        const auto folder = target.getParentDirectory();

        struct stat existing {};
        const auto keepMode = ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0 && S_ISREG (existing.st_mode);

        for (int attempt = 0; attempt < 8; ++attempt)
        {
            temporary = folder.getChildFile ("." + target.getFileName() + "."
                                             + juce::String::toHexString (juce::Random().nextInt64())
                                             + ".tmp");

            const auto fd = ::open (temporary.getFullPathName().toRawUTF8(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keepMode ? 0600 : 0644);

            // Should this fail, the file stays private, which loses nothing.
            if (fd >= 0 && keepMode)
                (void) ::fchmod (fd, existing.st_mode & 0777);

            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        return -1;
    }

    /** Makes the rename itself survive a power cut; the file is already in place without it. */
    void flushFolder (const juce::File& folder)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
    }

    /** Writes the bytes to a temporary file, flushes it and renames it over the target. JUCE's
        replaceWithText does not check that its writes succeeded and so can swap a good file for
        a partial one; here every step is checked, and nothing replaces the target unless all
        of the text reached the disk.
    */
    bool replaceFileContent (const juce::File& target, const juce::String& text)
    {
        juce::File temporary;
        auto fd = createTemporaryFileBeside (target, temporary);

        if (fd < 0)
            return false;

        auto ok = writeAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8())
                   && ::fsync (fd) == 0;

        ok = (::close (fd) == 0) && ok;

        ok = ok && std::rename (temporary.getFullPathName().toRawUTF8(),
                                target.getFullPathName().toRawUTF8()) == 0;

        if (! ok)
        {
            ::unlink (temporary.getFullPathName().toRawUTF8());
            return false;
        }

        flushFolder (target.getParentDirectory());
        return true;
    }
}

juce::File getSettingsFile()
{
    const auto folder = getUserDataFolder();

    if (folder == juce::File())
        return {};

    return folder.getChildFile ("settings.json");
}

bool readTooltipsSetting (const juce::File& settingsFile)
{
    if (settingsFile == juce::File() || ! isReadableSettingsFile (settingsFile))
        return true;

    const auto text = settingsFile.loadFileAsString();

    const auto parsed = parseUntrustedJson (text, maxSettingsNestingDepth);
    const auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return true;

    const auto value = object->getProperty (tooltipsKey);

    if (value.isBool())
        return static_cast<bool> (value);

    if (value.isString())
        return ! value.toString().trim().equalsIgnoreCase ("false");

    return true;
}

bool readTooltipsSetting()
{
    return readTooltipsSetting (getSettingsFile());
}

bool writeTooltipsSetting (const juce::File& settingsFile, bool tooltipsEnabled)
{
    if (settingsFile == juce::File())
        return false;

    // A failure here shows up as a failure to create the temporary file.
    settingsFile.getParentDirectory().createDirectory();

    return replaceFileContent (settingsFile, makeSettingsText (tooltipsEnabled));
}

bool writeTooltipsSetting (bool tooltipsEnabled)
{
    return writeTooltipsSetting (getSettingsFile(), tooltipsEnabled);
}
