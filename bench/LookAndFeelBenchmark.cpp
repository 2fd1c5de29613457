// Painting the editor's buttons through CustomLookAndFeel: the first paint parses the typefaces
// and the icon set, later paints only look the recoloured icon up. Prints what the first paint
// costs, then times steady-state paints and counts what they create.

#include "ui/lookandfeel/ButtonProperties.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
#include "ui/lookandfeel/IconSet.h"
#include "ui/lookandfeel/UiFont.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
    /** A button like the editor's: "standard" role, 9 px icon, either icon only or beside text. */
    struct PaintedButton
    {
        explicit PaintedButton (bool iconOnly)
        {
            button.setLookAndFeel (&lookAndFeel);
            button.setBounds (0, 0, 72, 28);
            button.setButtonText ("Undo");
            button.getProperties().set ("buttonRole", "standard");
            setButtonIcon (button, "undo-2");
            button.getProperties().set (getButtonIconOnlyId(), iconOnly);
            setButtonIconSize (button, 9.0f);
        }

        ~PaintedButton()
        {
            button.setLookAndFeel (nullptr);
        }

        void paint()
        {
            juce::Graphics g (image);
            button.paintEntireComponent (g, false);
        }

        CustomLookAndFeel lookAndFeel;
        juce::TextButton button;
        juce::Image image { juce::Image::ARGB, 72, 28, true, juce::SoftwareImageType() };
    };

    void paintButton (benchmark::State& state, bool iconOnly)
    {
        PaintedButton painted (iconOnly);
        painted.paint();

        // Held across the run: a typeface parsed again could not take the same address.
        const auto regular = makeUiFont (13.0f);
        const auto* baseIcon = getIconDrawable ("undo-2");
        const auto cacheBefore = getIconCacheSize();
        std::size_t allocations = 0;

        for (auto _ : state)
        {
            const ScopedAllocationCounter counter;
            painted.paint();
            allocations += counter.getCount();
            benchmark::ClobberMemory();
        }

        const auto paints = (double) state.iterations();
        state.counters["allocs_per_paint"] = (double) allocations / paints;
        state.counters["icon_copies_made"] = (double) (getIconCacheSize() - cacheBefore);
        state.counters["typefaces_parsed"] = makeUiFont (13.0f).getTypefacePtr() == regular.getTypefacePtr() ? 0.0 : 1.0;
        state.counters["base_icons_made"] = getIconDrawable ("undo-2") == baseIcon ? 0.0 : 1.0;
    }

    void makeFont (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (makeUiFont (13.0f, true));
    }

    void drawCachedIcon (benchmark::State& state)
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
        juce::Graphics g (image);

        for (auto _ : state)
            benchmark::DoNotOptimize (drawIcon (g, "chevron-left", { 0.0f, 0.0f, 16.0f, 16.0f }, juce::Colour (0xff5cdcff)));
    }

    /** The one cold paint of the process: what the statics cost when they are first built. */
    void reportFirstPaint()
    {
        PaintedButton painted (false);
        const auto cacheBefore = getIconCacheSize();
        const auto start = juce::Time::getHighResolutionTicks();
        std::size_t allocations = 0;

        {
            const ScopedAllocationCounter counter;
            painted.paint();
            allocations = counter.getCount();
        }

        const auto ms = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;
        std::printf ("First paint of an icon-and-text button: %.2f ms, %zu allocations, "
                     "%zu recoloured icon(s) made (typefaces and all 18 icons parsed)\n",
                     ms, allocations, getIconCacheSize() - cacheBefore);
    }
}

BENCHMARK_CAPTURE (paintButton, icon_only, true);
BENCHMARK_CAPTURE (paintButton, icon_and_text, false);
BENCHMARK (makeFont);
BENCHMARK (drawCachedIcon);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    reportFirstPaint();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
