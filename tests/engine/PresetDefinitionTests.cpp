#include "engine/PresetDefinition.h"

#include <gtest/gtest.h>

TEST (PresetTable, NamesAreTheParameterChoicesInOrder)
{
    const char* expected[] = { "Signature", "Clean", "Air", "Wide", "Tension", "Impulse", "Sub Rise", "Top End" };

    ASSERT_EQ (presetDefinitions.size(), (size_t) 8);

    for (size_t i = 0; i < presetDefinitions.size(); ++i)
        EXPECT_EQ (presetDefinitions[i].name, juce::String (expected[i])) << i;
}

TEST (PresetTable, LookupClampsTheIndex)
{
    const struct { int index; const char* name; } cases[] = {
        { -1, "Signature" }, { std::numeric_limits<int>::min(), "Signature" }, { 0, "Signature" },
        { 4, "Tension" }, { 7, "Top End" }, { 8, "Top End" }, { 1000, "Top End" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getPresetDefinition (c.index).name, juce::String (c.name)) << c.index;
}

TEST (PresetTable, ModeTexts)
{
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
        EXPECT_LE (p.widthDbHard, 8.0f);
        EXPECT_LE (p.widthDbSoft, 8.0f);
        EXPECT_GT (p.sweepEndHz, p.sweepStartHz);
        EXPECT_TRUE (p.defaultMode >= 0 && p.defaultMode <= 1);
        EXPECT_TRUE (p.defaultField >= 0 && p.defaultField <= 2);
        EXPECT_TRUE (p.defaultRange >= 0 && p.defaultRange <= 3);

        const auto hasTone = p.toneLevelHard > 0.0f || p.toneLevelSoft > 0.0f;
        EXPECT_EQ (hasTone, p.name == "Tension");
    }

    EXPECT_EQ (getPresetDefinition (3).widthDbHard, 8.0f);   // "Wide" sits exactly on the cap
}
