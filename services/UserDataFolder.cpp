#include "services/UserDataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace
{
    /** The path with repeated separators, "." and ".." resolved the way the file system reads
        them (symbolic links aside). JUCE's File leaves a trailing ".." in place and resolves it
        only once a child is appended, which would turn "/tmp/.." into folders at the root.
    */
    juce::String resolveDotSegments (const juce::String& absolutePath)
    {
        juce::StringArray segments;

        for (const auto& segment : juce::StringArray::fromTokens (absolutePath, "/", {}))
        {
            if (segment.isEmpty() || segment == ".")
                continue;

            if (segment == "..")
                segments.remove (segments.size() - 1);
            else
                segments.add (segment);
        }

        return "/" + segments.joinIntoString ("/");
    }

    /** The path as a folder when it is absolute and names something below the root: relative
        paths are ignored, as the XDG rules ask, and the root itself would put our folders
        straight into "/".
    */
    juce::File absoluteFolderBelowRoot (const juce::String& path)
    {
        if (! path.startsWithChar ('/'))
            return {};

        const auto resolved = resolveDotSegments (path);
        return resolved == "/" ? juce::File() : juce::File (resolved);
    }

    juce::String getEnvironmentValue (const char* name)
    {
        if (const auto* value = std::getenv (name))
            return juce::String (juce::CharPointer_UTF8 (value));

        return {};
    }

    juce::String getPasswdHomeFolder()
    {
        auto bufferSize = sysconf (_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer ((size_t) (bufferSize > 0 ? bufferSize : 16384));

        passwd entry {};
        passwd* result = nullptr;

        if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &result) != 0
             || result == nullptr || result->pw_dir == nullptr)
            return {};

        return juce::String (juce::CharPointer_UTF8 (result->pw_dir));
    }

    juce::File getHomeFolder()
    {
        // A home folder at the root is fine: its ".config" is not the root.
        auto home = getEnvironmentValue ("HOME");

        if (! home.startsWithChar ('/'))
            home = getPasswdHomeFolder();

        if (! home.startsWithChar ('/'))
            return {};

        return juce::File (resolveDotSegments (home));
    }

    juce::File getConfigurationFolder()
    {
        const auto configured = absoluteFolderBelowRoot (getEnvironmentValue ("XDG_CONFIG_HOME"));

        if (configured != juce::File())
            return configured;

        const auto home = getHomeFolder();

        if (home == juce::File())
            return {};

        return home.getChildFile (".config");
    }
}

juce::File getUserDataFolder()
{
    const auto base = getConfigurationFolder();

    if (base == juce::File())
        return {};

    return base.getChildFile ("Qirena").getChildFile ("Vesk1");
}
