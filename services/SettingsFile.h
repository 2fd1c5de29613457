#pragma once

#include <juce_core/juce_core.h>

/** The plug-in's one user setting, "tooltips" (whether the hover help is shown), kept as a
    one-line JSON object in "settings.json" inside getUserDataFolder().

    The editor reads the setting once when it is built and writes it on every change, on the
    message thread; every editor of every instance shares the one file, and the last write wins.
    Nothing here reports errors to the user: a file that cannot be read gives the default (on),
    and a failed write leaves the previous file as it was.
*/

/** "settings.json" in the user data folder, or a default File when there is no such folder. */
juce::File getSettingsFile();

/** The stored "tooltips" setting; true unless the file holds a JSON object whose "tooltips" is
    the boolean false, or a string that is "false" ignoring case and surrounding white space.
    A missing, unreadable or malformed file, or a value of any other kind, gives true.
*/
bool readTooltipsSetting (const juce::File& settingsFile);
bool readTooltipsSetting();

/** Replaces the file with {"tooltips": true} or {"tooltips": false} (UTF-8, no byte-order mark,
    no line break), creating the missing folders above it.

    The text is written to a hidden temporary file in the same folder, flushed to disk and then
    renamed over the target, so the file is swapped in one step and never left half-written. The
    new file keeps the permission bits of the one it replaces; a first file gets 0644 less the
    umask.
    Returns true when the new file is in place; on any failure the previous file is untouched
    and the temporary file is gone.
*/
bool writeTooltipsSetting (const juce::File& settingsFile, bool tooltipsEnabled);
bool writeTooltipsSetting (bool tooltipsEnabled);
