/*
 * Pins the preset table: the names in presetDefinitions and their order, how getPresetDefinition
 * clamps an index, and the mode name and description texts. It also checks rules that hold across
 * every preset and each tuning number against literals kept in this file. Each test walks a small
 * table of expected rows and reports the index or name of any mismatch.
 */
#include "engine/PresetDefinition.h"

#include <gtest/gtest.h>

TEST (PresetTable, NamesAreTheParameterChoicesInOrder)
{
    // Compared by position, so reordering the table fails here even if every name is still
    // present.
    const char* expected[] = { "Signature", "Clean", "Air", "Wide", "Tension", "Impulse", "Sub Rise", "Top End" };

    ASSERT_EQ (presetDefinitions.size(), (size_t) 8);

    for (size_t i = 0; i < presetDefinitions.size(); ++i)
        EXPECT_EQ (presetDefinitions[i].name, juce::String (expected[i])) << i;
}

TEST (PresetTable, LookupClampsTheIndex)
{
    // Any negative index, including int's minimum, gives the first preset. Any index of 8 or more
    // gives the last, so one past the end and far past it behave alike.
    const struct { int index; const char* name; } cases[] = {
        { -1, "Signature" }, { std::numeric_limits<int>::min(), "Signature" }, { 0, "Signature" },
        { 4, "Tension" }, { 7, "Top End" }, { 8, "Top End" }, { 1000, "Top End" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getPresetDefinition (c.index).name, juce::String (c.name)) << c.index;
}

TEST (PresetTable, ModeTexts)
{
    // Only mode 1 is Soft. Every other value, including out-of-range 2 and -1, gets the Hard
    // texts.
    const struct { int mode; const char* name; const char* description; } cases[] = {
        { 0, "Hard", "Resonant, driven, wide." },
        { 1, "Soft", "Smooth, clean, restrained." },
        { 2, "Hard", "Resonant, driven, wide." },
        { -1, "Hard", "Resonant, driven, wide." },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getModeName (c.mode), juce::String (c.name)) << c.mode;
        EXPECT_EQ (getModeDescription (c.mode), juce::String (c.description)) << c.mode;
    }
}

TEST (PresetTable, InvariantsTheRestOfTheSystemReliesOn)
{
    // "Init" applies the first preset with Hard, Full, Full.
    EXPECT_EQ (presetDefinitions[0].defaultMode, 0);
    EXPECT_EQ (presetDefinitions[0].defaultField, 0);
    EXPECT_EQ (presetDefinitions[0].defaultRange, 0);

    for (const auto& p : presetDefinitions)
    {
        SCOPED_TRACE (p.name.toStdString());
        EXPECT_FALSE (p.description.isEmpty());
        // Width is capped at 8 dB in both modes; "Wide" is checked below to sit exactly on that
        // cap.
        EXPECT_LE (p.widthDbHard, 8.0f);
        EXPECT_LE (p.widthDbSoft, 8.0f);
        // A sweep must rise: its end frequency above its start.
        EXPECT_GT (p.sweepEndHz, p.sweepStartHz);
        EXPECT_TRUE (p.defaultMode >= 0 && p.defaultMode <= 1);
        EXPECT_TRUE (p.defaultField >= 0 && p.defaultField <= 2);
        EXPECT_TRUE (p.defaultRange >= 0 && p.defaultRange <= 3);

        // Tone is tied to "Tension" both ways. Another preset with any tone level fails, and so
        // does "Tension" with none in either mode.
        const auto hasTone = p.toneLevelHard > 0.0f || p.toneLevelSoft > 0.0f;
        EXPECT_EQ (hasTone, p.name == "Tension");
    }

    EXPECT_EQ (getPresetDefinition (3).widthDbHard, 8.0f);   // "Wide" sits exactly on the cap
}

// The tuning as its designer wrote it down, kept here as literals of its own: the reference
// engine and the editor's tests read the table itself, so a slip in it would pass them.
TEST (PresetTable, HoldsTheDesignedTuning)
{
    // Each row lists its fifteen numbers in the same order as the array of actual values built
    // below, then the three defaults.
    struct Row
    {
        const char* name;
        const char* description;
        float values[15];   // sweep start and end, resonance hard and soft, noise level and Q, width hard
                            // and soft, drive hard and soft, space send and feedback, tone hard and soft, output
        int mode, field, range;
    };

    const Row rows[] = {
        { "Signature", "Balanced all-round build.",
          { 20, 2500, 2.3f, 0.8f, 0.35f, 1.5f, 6, 3,    0.5f,  0.12f, 0.35f, 0.55f, 0,     0,     0.9f  }, 0, 0, 0 },
        { "Clean",     "Filter-led lift with minimal color.",
          { 20, 3200, 2.8f, 0.7f, 0.08f, 1.4f, 3, 1.5f, 0.1f,  0.04f, 0.18f, 0.35f, 0,     0,     0.95f }, 1, 0, 0 },
        { "Air",       "Bright noise and atmospheric lift.",
          { 30, 4200, 1.6f, 0.6f, 0.55f, 1.5f, 4, 2.5f, 0.2f,  0.08f, 0.42f, 0.45f, 0,     0,     0.85f }, 1, 0, 3 },
        { "Wide",      "Pronounced stereo expansion.",
          { 20, 2600, 1.8f, 0.7f, 0.28f, 1.6f, 8, 3.5f, 0.3f,  0.1f,  0.5f,  0.6f,  0,     0,     0.8f  }, 0, 2, 0 },
        { "Tension",   "Resonance and rising tone.",
          { 20, 2000, 4.0f, 1.0f, 0.4f,  1.8f, 5, 2.5f, 0.8f,  0.2f,  0.35f, 0.5f,  0.18f, 0.04f, 0.78f }, 0, 0, 2 },
        { "Impulse",   "Fast, aggressive transition.",
          { 25, 5200, 3.2f, 0.9f, 0.6f,  1.5f, 6, 3,    0.9f,  0.25f, 0.25f, 0.4f,  0,     0,     0.8f  }, 0, 0, 3 },
        { "Sub Rise",  "Low-focused, heavy build.",
          { 20, 1400, 2.6f, 0.9f, 0.22f, 1.3f, 4, 2,    0.65f, 0.3f,  0.28f, 0.45f, 0,     0,     0.82f }, 0, 1, 1 },
        { "Top End",   "High-focused, airy lift.",
          { 40, 6000, 1.8f, 0.7f, 0.48f, 1.4f, 5, 2.8f, 0.28f, 0.1f,  0.38f, 0.42f, 0,     0,     0.86f }, 1, 2, 3 },
    };

    // A row-count mismatch stops the test before the loop reads past either table.
    ASSERT_EQ (presetDefinitions.size(), std::size (rows));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        const auto& p = presetDefinitions[i];
        SCOPED_TRACE (row.name);

        EXPECT_EQ (p.name, juce::String (row.name));
        EXPECT_EQ (p.description, juce::String (row.description));

        const float actual[] = { p.sweepStartHz, p.sweepEndHz, p.resonanceHard, p.resonanceSoft, p.noiseLevel, p.noiseQ,
                                 p.widthDbHard, p.widthDbSoft, p.driveHard, p.driveSoft, p.spaceSend, p.spaceFeedback,
                                 p.toneLevelHard, p.toneLevelSoft, p.outputGain };

        for (size_t v = 0; v < std::size (actual); ++v)
            EXPECT_EQ (actual[v], row.values[v]) << "value " << v;

        EXPECT_EQ (p.defaultMode, row.mode);
        EXPECT_EQ (p.defaultField, row.field);
        EXPECT_EQ (p.defaultRange, row.range);
    }
}
