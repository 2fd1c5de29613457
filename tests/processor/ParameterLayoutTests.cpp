/*
 * Checks the processor's parameter layout directly, without a host: IDs, names, steps, flags,
 * ranges and choice lists, then Amount's text formatting and parsing, and how choice parameters
 * map normalised values to indices. Each test builds a fresh VeskAudioProcessor and reaches
 * parameters through its parameters tree. The local parameter helper looks parameters up by ID.
 * The expected names, steps and default texts match those the host tests see through the wrapper.
 */
#include "processor/ParameterLayout.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // The ID is printed if the lookup fails; returning a reference lets callers chain calls on the
    // result.
    juce::RangedAudioParameter& parameter (VeskAudioProcessor& p, const char* id)
    {
        auto* param = p.parameters.getParameter (id);
        EXPECT_NE (param, nullptr) << id;
        return *param;
    }
}

TEST (ParameterLayout, TheHostSeesFiveParametersInOrder)
{
    VeskAudioProcessor processor;
    const auto& params = processor.getParameters();

    // Beyond the host's view, each row adds the ID, the meta flag and the label; only Preset is a
    // meta parameter.
    const struct { const char* id; const char* name; int steps; bool automatable; bool meta; const char* label; const char* text; } expected[] = {
        // JUCE reports a float parameter as continuous; the 0.001 grid is its range's interval.
        { "amount", "Amount", juce::AudioProcessor::getDefaultNumParameterSteps(), true, false, "%", "0%" },
        { "mode",   "Mode",   2,    false, false, "",  "Hard" },
        { "preset", "Preset", 8,    false, true,  "",  "Signature" },
        { "field",  "Field",  3,    false, false, "",  "Full" },
        { "range",  "Range",  4,    false, false, "",  "Full" },
    };

    // Exactly five here: the processor has no bypass parameter of its own.
    ASSERT_EQ (params.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto& e = expected[i];
        // The cast reaches the ID and version hint; the ASSERT stops the test if a parameter is
        // not ranged.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.id);

        EXPECT_EQ (p->getParameterID(), juce::String (e.id));
        EXPECT_EQ (p->getName (100), juce::String (e.name));
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getNumSteps(), e.steps);
        EXPECT_EQ (p->isAutomatable(), e.automatable);
        EXPECT_EQ (p->isMetaParameter(), e.meta);
        EXPECT_EQ (p->getLabel(), juce::String (e.label));
        EXPECT_EQ (p->getDefaultValue(), 0.0f);
        EXPECT_EQ (p->getCurrentValueAsText(), juce::String (e.text));
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    const auto& amountRange = parameter (processor, "amount").getNormalisableRange();
    EXPECT_EQ (amountRange.start, 0.0f);
    EXPECT_EQ (amountRange.end, 1.0f);
    // An interval of 0.001 gives 1001 reachable values from 0 to 1.
    EXPECT_EQ (amountRange.interval, 0.001f);
    EXPECT_EQ (amountRange.skew, 1.0f);
    EXPECT_FALSE (amountRange.symmetricSkew);

    const auto& presetChoices = dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, "preset")).choices;
    // The list order fixes each index: for example, index 4 is Tension and index 5 is Impulse.
    EXPECT_EQ (presetChoices.joinIntoString (","), juce::String ("Signature,Clean,Air,Wide,Tension,Impulse,Sub Rise,Top End"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, "range")).choices.joinIntoString (","),
               juce::String ("Full,Low,Mid,High"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, "field")).choices.joinIntoString (","),
               juce::String ("Full,Mono,Stereo"));
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (processor, "mode")).choices.joinIntoString (","),
               juce::String ("Hard,Soft"));
}

TEST (ParameterLayout, AmountTextRoundsHalvesToEven)
{
    // Halves go to the even percent: 0.025 is 2.5 and shows "2%", 0.125 is 12.5 and shows "12%",
    // 0.015 is 1.5 and shows "2%", and 0.995 is 99.5 and shows "100%".
    const struct { float value; const char* text; } cases[] = {
        { 0.0f, "0%" }, { 0.5f, "50%" }, { 1.0f, "100%" }, { 0.025f, "2%" }, { 0.125f, "12%" },
        { 0.015f, "2%" }, { 0.995f, "100%" }, { 0.994f, "99%" }, { 0.0004f, "0%" }, { 0.333f, "33%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (amountToText (c.value, 3), juce::String (c.text)) << c.value;

    // Through the parameter, which snaps first.
    VeskAudioProcessor processor;
    auto& amount = parameter (processor, "amount");
    // The parameter snaps 0.0004 to the 0.001 grid, which gives 0 and shows "0%".
    EXPECT_EQ (amount.getText (0.0004f, 10), juce::String ("0%"));
    EXPECT_EQ (amount.getText (0.995f, 10), juce::String ("100%"));
}

TEST (ParameterLayout, TypedAmountTextReadsBack)
{
    VeskAudioProcessor processor;
    auto& amount = parameter (processor, "amount");

    // Out-of-range percentages clamp: "150%" reads as 1 and "-5%" as 0. Text with no usable
    // number, including "nan%", reads as 0.
    const struct { const char* text; float value; } cases[] = {
        { "25%", 0.25f }, { "25 %", 0.25f }, { " 25% ", 0.25f }, { "0.25", 0.25f }, { "100%", 1.0f },
        { "150%", 1.0f }, { "-5%", 0.0f }, { "12.5%", 0.125f }, { "0", 0.0f }, { "1", 1.0f },
        { "25", 1.0f },   // a plain number is the value itself, clamped
        { "abc", 0.0f }, { "", 0.0f }, { "nan%", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (amount.getValueForText (c.text), c.value, 1.0e-6f) << '"' << c.text << '"';

    // Every text the parameter shows, typed back, shows the same text again.
    for (int step = 0; step <= 1000; ++step)
    {
        const auto value = (float) step / 1000.0f;
        const auto shown = amount.getText (value, 10);
        const auto readBack = amount.getValueForText (shown);
        ASSERT_EQ (amount.getText (readBack, 10), shown) << value;
        // The read-back value is the whole percentage shown over 100: 0.333 shows "33%" and reads
        // back as 0.33, not as 0.333.
        ASSERT_NEAR (readBack, (float) shown.getIntValue() / 100.0f, 1.0e-6f);
    }
}

TEST (ParameterLayout, ChoicesNormaliseByIndex)
{
    VeskAudioProcessor processor;

    // Each normalised value is index/(count-1): Field's 0.5 is index 1 of three, and Range's 1/3
    // is index 1 of four.
    const struct { const char* id; float normalised; int index; const char* text; } cases[] = {
        { "field", 0.5f, 1, "Mono" }, { "field", 1.0f, 2, "Stereo" }, { "range", 2.0f / 3.0f, 2, "Mid" },
        { "range", 1.0f / 3.0f, 1, "Low" }, { "mode", 1.0f, 1, "Soft" }, { "preset", 4.0f / 7.0f, 4, "Tension" },
        { "preset", 0.6f, 4, "Tension" },   // snaps to the nearest index
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        p.setValueNotifyingHost (c.normalised);
        // The raw value holds the choice index as a float, not the normalised value.
        EXPECT_EQ (processor.parameters.getRawParameterValue (c.id)->load(), (float) c.index) << c.id;
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (c.text)) << c.id;
        // Parsing the shown text must give exactly the normalised value of that index.
        EXPECT_EQ (p.getValueForText (c.text), p.convertTo0to1 ((float) c.index)) << c.id;
    }

    // Each getter reflects the last value set for its ID: Range was last set to 1/3, giving index
    // 1, and Preset to 0.6, giving index 4.
    EXPECT_EQ (processor.getFieldIndex(), 2);
    EXPECT_EQ (processor.getRangeIndex(), 1);
    EXPECT_EQ (processor.getModeIndex(), 1);
    EXPECT_EQ (processor.getPresetIndex(), 4);
}
