// Making untrusted JSON safe to parse: 1 MiB of numbers the parser cannot hold (each replaced by
// null) beside 1 MiB of ordinary ones (the text returned as it is). Prints what the first call
// costs in a fresh process, one process per kind (this program again), where the allocator has
// no freed memory to reuse; then times steady-state calls.

#include "services/JsonText.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>

namespace
{
    constexpr int textBytes = 1024 * 1024;
    constexpr int maxDepth = 32;
    constexpr auto firstCallOption = "--time-first-call=";

    // Both 21 characters long: an integer beyond the 64-bit range, and a number that fits.
    constexpr auto unholdableNumber = "123456789012345678901";
    constexpr auto ordinaryNumber = "1234567890.1234567890";

    /** A JSON array of the number, repeated until the text holds a mebibyte. */
    juce::String makeArrayOf (const char* number)
    {
        juce::MemoryOutputStream text ((size_t) textBytes + 64);
        text << "[" << number;

        while (text.getDataSize() < (size_t) textBytes)
            text << ", " << number;

        text << "]";
        return text.toUTF8();
    }

    const char* numberOfKind (const juce::String& kind)
    {
        return kind == "unholdable" ? unholdableNumber : ordinaryNumber;
    }

    /** In the child process: one call on a fresh heap, its time in milliseconds on stdout. */
    int timeFirstCall (const juce::String& kind)
    {
        const auto text = makeArrayOf (numberOfKind (kind));

        const auto start = juce::Time::getHighResolutionTicks();
        const auto safeText = makeJsonSafeToParse (text, maxDepth);
        const auto ms = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;

        if (! safeText.has_value())
            return 1;

        std::printf ("%.3f %zu\n", ms, safeText->getNumBytesAsUTF8());
        return 0;
    }

    void reportFirstCalls()
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

        for (const auto* kind : { "unholdable", "ordinary" })
        {
            juce::ChildProcess child;

            if (! child.start (juce::StringArray { self, firstCallOption + juce::String (kind) }, juce::ChildProcess::wantStdOut))
            {
                std::printf ("First call, %s numbers: the child process did not start\n", kind);
                continue;
            }

            const auto output = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", {});

            if (! child.waitForProcessToFinish (120000) || child.getExitCode() != 0 || output.size() != 2)
            {
                std::printf ("First call, %s numbers: the child process failed\n", kind);
                continue;
            }

            std::printf ("First call in a fresh process, 1 MiB of %s numbers: %s ms (%s bytes out)\n",
                         kind, output[0].toRawUTF8(), output[1].toRawUTF8());
        }
    }

    void makeSafe (benchmark::State& state, const char* number)
    {
        const auto text = makeArrayOf (number);

        for (auto _ : state)
        {
            auto safeText = makeJsonSafeToParse (text, maxDepth);
            benchmark::DoNotOptimize (safeText);
        }

        state.SetBytesProcessed (state.iterations() * (int64_t) text.getNumBytesAsUTF8());
    }
}

BENCHMARK_CAPTURE (makeSafe, unholdable_numbers_1MiB, unholdableNumber)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (makeSafe, ordinary_numbers_1MiB, ordinaryNumber)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    if (argc == 2 && std::strncmp (argv[1], firstCallOption, std::strlen (firstCallOption)) == 0)
        return timeFirstCall (argv[1] + std::strlen (firstCallOption));

    reportFirstCalls();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
