#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One tuning of the build-up effect, and the choices it applies when picked. */
struct PresetDefinition
{
    juce::String name;
    juce::String description;

    float sweepStartHz;
    float sweepEndHz;
    float resonanceHard;
    float resonanceSoft;
    float noiseLevel;
    float noiseQ;
    float widthDbHard;
    float widthDbSoft;
    float driveHard;
    float driveSoft;
    float spaceSend;
    float spaceFeedback;
    float toneLevelHard;
    float toneLevelSoft;
    float outputGain;

    int defaultMode;
    int defaultField;
    int defaultRange;
};

inline constexpr int numPresets = 8;

/** The eight presets in their fixed order; an entry's index is the "preset" parameter's value.
    Built when the module loads and read-only afterwards, so any thread may read it.
*/
extern const std::array<PresetDefinition, numPresets> presetDefinitions;

/** The entry at index, with the index clamped to the table. */
const PresetDefinition& getPresetDefinition (int index) noexcept;

/** "Soft" for mode 1, "Hard" for anything else. */
juce::String getModeName (int modeIndex);

/** The one-line description of a mode, by the same rule as getModeName. */
juce::String getModeDescription (int modeIndex);
