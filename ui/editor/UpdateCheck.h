#pragma once

#include "services/UpdateManifest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

class EditorComponent;

/** What one update check reports back to the editor that started it. Made on a pool worker and
    posted, by value, to the message thread; only there is the editor pointer resolved.
*/
struct UpdateCheckOutcome
{
    /** The editor that started the check; null once that editor is gone. */
    juce::Component::SafePointer<EditorComponent> editor;

    /** The manifest was valid. */
    bool succeeded = false;

    /** Succeeded, and the manifest's latest version is newer than the current one. */
    bool updateAvailable = false;

    /** The manifest's accepted download address when updateAvailable, else empty. */
    juce::String downloadUrl;
};

/** Where an update check gets the manifest: fetchUpdateManifest in the plug-in. Called on a pool
    worker with the editor's cancel flag, which it must watch wherever it waits; it must not
    touch the editor.
*/
using UpdateManifestSource = std::function<UpdateManifestInfo (const std::atomic<bool>& cancelFlag)>;

/** The wait after a failed check: 5 s after the first failure, doubling with each earlier one
    (at most 6 doublings), never more than 300 s. The failure count stops at 64.
*/
constexpr int updateRetryBaseSeconds = 5;
constexpr int updateRetryMaxShift    = 6;
constexpr int updateRetryMaxSeconds  = 300;
constexpr int updateFailureCountCap  = 64;

/** The wait in seconds after a failed check, given how many checks had failed before it. */
int getUpdateRetryDelaySeconds (int earlierFailures) noexcept;

/** The answer one manifest gives an editor whose version text is currentVersion: a newer
    version exists only when the manifest is valid and its latest version compares newer.
*/
UpdateCheckOutcome makeUpdateCheckOutcome (juce::Component::SafePointer<EditorComponent> editor,
                                           const UpdateManifestInfo& manifest,
                                           const juce::String& currentVersion);
