#pragma once

#include <juce_core/juce_core.h>

/** The plug-in's own folder for user data: "Qirena/Vesk1" inside the user's configuration
    folder, which is $XDG_CONFIG_HOME when that is an absolute path other than the root, and
    otherwise ".config" in the home folder ($HOME when absolute, else the home folder of the
    user's passwd entry).

    Returns a default-constructed File when no usable base exists, so that nothing is ever
    created at the file-system root. Never creates the folder. Reads the environment on every
    call, so tests can point it elsewhere.
*/
juce::File getUserDataFolder();
