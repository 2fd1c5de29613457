/*
 * Builds the fixed table of eight presets and the lookups that read it. makePreset turns each row
 * of literals into a PresetDefinition by positional initialisation in the struct's field order.
 * getPresetDefinition clamps a requested index into the table, and the two mode helpers map a mode
 * index to its name or description by one shared rule.
 */
#include "PresetDefinition.h"

namespace
{
    // The parameters follow PresetDefinition's fields one to one; the braced initialiser below is
    // positional, so reordering either side alone would silently swap values of the same type,
    // such as resonanceHard and resonanceSoft.
    PresetDefinition makePreset (const char* name, const char* description,
                                 float sweepStartHz, float sweepEndHz,
                                 float resonanceHard, float resonanceSoft,
                                 float noiseLevel, float noiseQ,
                                 float widthDbHard, float widthDbSoft,
                                 float driveHard, float driveSoft,
                                 float spaceSend, float spaceFeedback,
                                 float toneLevelHard, float toneLevelSoft,
                                 float outputGain,
                                 int defaultMode, int defaultField, int defaultRange)
    {
        // The C strings become juce::String here, so each table entry owns its name and
        // description from the moment the module loads.
        return { juce::String (name), juce::String (description),
                 sweepStartHz, sweepEndHz, resonanceHard, resonanceSoft,
                 noiseLevel, noiseQ, widthDbHard, widthDbSoft,
                 driveHard, driveSoft, spaceSend, spaceFeedback,
                 toneLevelHard, toneLevelSoft, outputGain,
                 defaultMode, defaultField, defaultRange };
    }
}

// Columns: sweep start/end Hz, resonance hard/soft, noise level/Q, width dB hard/soft,
// drive hard/soft, space send/feedback, tone level hard/soft, output gain,
// default mode/field/range.
const std::array<PresetDefinition, numPresets> presetDefinitions {
    makePreset ("Signature", "Balanced all-round build.",
                20.0f, 2500.0f, 2.3f, 0.8f, 0.35f, 1.5f, 6.0f, 3.0f,  0.5f,  0.12f, 0.35f, 0.55f, 0.0f,  0.0f,  0.9f,  0, 0, 0),
    makePreset ("Clean", "Filter-led lift with minimal color.",
                20.0f, 3200.0f, 2.8f, 0.7f, 0.08f, 1.4f, 3.0f, 1.5f,  0.1f,  0.04f, 0.18f, 0.35f, 0.0f,  0.0f,  0.95f, 1, 0, 0),
    makePreset ("Air", "Bright noise and atmospheric lift.",
                30.0f, 4200.0f, 1.6f, 0.6f, 0.55f, 1.5f, 4.0f, 2.5f,  0.2f,  0.08f, 0.42f, 0.45f, 0.0f,  0.0f,  0.85f, 1, 0, 3),
    makePreset ("Wide", "Pronounced stereo expansion.",
                20.0f, 2600.0f, 1.8f, 0.7f, 0.28f, 1.6f, 8.0f, 3.5f,  0.3f,  0.1f,  0.5f,  0.6f,  0.0f,  0.0f,  0.8f,  0, 2, 0),
    makePreset ("Tension", "Resonance and rising tone.",
                20.0f, 2000.0f, 4.0f, 1.0f, 0.4f,  1.8f, 5.0f, 2.5f,  0.8f,  0.2f,  0.35f, 0.5f,  0.18f, 0.04f, 0.78f, 0, 0, 2),
    makePreset ("Impulse", "Fast, aggressive transition.",
                25.0f, 5200.0f, 3.2f, 0.9f, 0.6f,  1.5f, 6.0f, 3.0f,  0.9f,  0.25f, 0.25f, 0.4f,  0.0f,  0.0f,  0.8f,  0, 0, 3),
    makePreset ("Sub Rise", "Low-focused, heavy build.",
                20.0f, 1400.0f, 2.6f, 0.9f, 0.22f, 1.3f, 4.0f, 2.0f,  0.65f, 0.3f,  0.28f, 0.45f, 0.0f,  0.0f,  0.82f, 0, 1, 1),
    makePreset ("Top End", "High-focused, airy lift.",
                40.0f, 6000.0f, 1.8f, 0.7f, 0.48f, 1.4f, 5.0f, 2.8f,  0.28f, 0.1f,  0.38f, 0.42f, 0.0f,  0.0f,  0.86f, 1, 2, 3),
};

const PresetDefinition& getPresetDefinition (int index) noexcept
{
    // Clamping keeps every index inside the array: -3 gives entry 0, "Signature", and 12 gives
    // entry 7, "Top End".
    return presetDefinitions[(size_t) juce::jlimit (0, numPresets - 1, index)];
}

juce::String getModeName (int modeIndex)
{
    // Only 1 reads "Soft"; 0, 2 or -1 all read "Hard", matching the two entries the Mode parameter
    // lists.
    return modeIndex == 1 ? "Soft" : "Hard";
}

juce::String getModeDescription (int modeIndex)
{
    // The same test as getModeName, so a mode's name and description always agree.
    return modeIndex == 1 ? "Smooth, clean, restrained." : "Resonant, driven, wide.";
}
