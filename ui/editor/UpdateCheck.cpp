/*
 * Works out the wait before retrying a failed update check, and turns one fetched manifest into
 * the outcome posted back to the editor.
 */
#include "ui/editor/UpdateCheck.h"

int getUpdateRetryDelaySeconds (int earlierFailures) noexcept
{
    const auto shift = juce::jlimit (0, updateRetryMaxShift, earlierFailures);
    // For example, 0 earlier failures waits 5 s and 4 waits 5 << 4 = 80 s. 6 or more would give
    // 320 s, which is capped to 300 s. A negative count clamps to a shift of 0.
    return juce::jmin (updateRetryBaseSeconds << shift, updateRetryMaxSeconds);
}

UpdateCheckOutcome makeUpdateCheckOutcome (juce::Component::SafePointer<EditorComponent> editor,
                                           const UpdateManifestInfo& manifest,
                                           const juce::String& currentVersion)
{
    UpdateCheckOutcome outcome;
    outcome.editor = std::move (editor);
    outcome.succeeded = manifest.valid;
    outcome.updateAvailable = manifest.valid && compareVersions (manifest.latestVersion, currentVersion) == 1;

    if (outcome.updateAvailable)
        outcome.downloadUrl = manifest.downloadUrl;

    return outcome;
}
