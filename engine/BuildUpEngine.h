#pragma once

#include "EngineTargets.h"
#include "OutputLimiter.h"
#include "SpaceDelay.h"
#include "StateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** Previous input and output of one DC-blocker channel. */
struct DcBlockerState
{
    float x1 = 0.0f;
    float y1 = 0.0f;
};

/** The whole build-up effect: one amount sweeps a resonant high-pass up, fades in band-passed
    noise (and a rising tone), drives, opens a cross-fed stereo delay, widens and crossfades to
    the wet signal, under a -0.3 dBFS limiter.

    A plain class held by value in the processor. It allocates only in prepare(); everything
    else runs on the audio thread without allocating, locking or waiting.
*/
class BuildUpEngine
{
public:
    BuildUpEngine();

    /** Rebuilds coefficients and delay lines for a sample rate and channel count, then resets. */
    void prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels);

    /** Clears all running state; the amount, choices and coefficients stay. */
    void reset() noexcept;

    /** Hands over this block's parameter values; out-of-range values are clamped. */
    void setParameters (float amount, int modeIndex, int newPresetIndex, int newFieldIndex, int newRangeIndex) noexcept;

    /** Runs the effect over channel 0 (and 1 for a stereo engine) in place, then limits all channels. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The per-block values for a smoothed amount, from the preset, the mode and the band balance. */
    EngineTargets deriveTargets (float amount) const noexcept;

    static float smoothStep (float edge0, float edge1, float x) noexcept;

    /** One-pole coefficient for a time constant in seconds at a sample rate. */
    static float onePoleCoefficient (double sampleRate, double seconds) noexcept;

    /** True when the engine would return a block untouched. */
    bool isAtRest() const noexcept;

    //==============================================================================
    float getTargetAmount() const noexcept                  { return targetAmount; }
    float getSmoothedAmount() const noexcept                { return smoothedAmount; }
    float getActivity() const noexcept                      { return activity; }

    double getSampleRate() const noexcept                   { return sampleRate; }
    int getMaxBlockSize() const noexcept                    { return maxBlockSize; }
    int getNumChannels() const noexcept                     { return numChannels; }
    bool isSoftMode() const noexcept                        { return ! isHard(); }
    int getPresetIndex() const noexcept                     { return presetIndex; }
    int getFieldIndex() const noexcept                      { return fieldIndex; }
    int getRangeIndex() const noexcept                      { return rangeIndex; }
    bool areTargetsDirty() const noexcept                   { return targetsDirty; }
    const EngineTargets& getTargets() const noexcept        { return targets; }
    const SpaceDelay& getDelay() const noexcept             { return delay; }
    const OutputLimiter& getLimiter() const noexcept        { return limiter; }
    float getDcCoefficient() const noexcept                 { return dcCoefficient; }

    /** Every float of the running state (followers, filter, DC, delay and limiter state), for
        checks that no NaN, infinity or subnormal lingers in it.
    */
    template <typename Visitor>
    void visitRunningState (Visitor&& visit) const
    {
        for (auto v : { smoothedAmount, activity, inputEnvelope, lowBandEnvelope, midBandEnvelope,
                        highBandEnvelope, transientFollower, transientLevel, tonePhase,
                        delay.dampLeft, delay.dampRight, limiter.gain })
            visit (v);

        for (int ch = 0; ch < 2; ++ch)
            for (auto* s : { &sweepStates[(size_t) ch], &noiseStates[(size_t) ch],
                             &lowCrossoverStates[(size_t) ch], &highCrossoverStates[(size_t) ch] })
            {
                visit (s->s1);
                visit (s->s2);
            }

        for (const auto& dc : dcStates)
        {
            visit (dc.x1);
            visit (dc.y1);
        }

        for (auto v : delay.bufferLeft)   visit (v);
        for (auto v : delay.bufferRight)  visit (v);
    }

    /** The amount at or below which the engine counts as off. */
    static constexpr float restAmount = 0.0005f;

private:
    bool isHard() const noexcept    { return juce::exactlyEqual (softMode, 0.0f); }
    void refreshTargets() noexcept;

    // deriveTargets in two parts: what follows from the amount, preset, mode and rate alone,
    // and what the activity and the band balance then change.
    EngineTargets deriveAmountTargets (float amount) const noexcept;
    void applyLiveMeasurements (EngineTargets&) const noexcept;

    // One sub-block, stage by stage: each stage runs over all its samples before the next
    // starts, so that independent filters and channels share vector lanes and no stage's
    // recurrences wait on another's. The floats are those of the chain taken one sample at a
    // time, stage after stage.
    struct SubBlock;
    void processSubBlock (float* left, float* right, int length) noexcept;
    void readInput (const float* left, const float* right, int length, SubBlock&) const noexcept;
    template <int range> void runFilters (int length, SubBlock&) noexcept;
    template <int range, bool checked> bool runFilterPass (int length, SubBlock&) noexcept;
    void applyDrive (int length, SubBlock&) const noexcept;
    void addTone (int length, SubBlock&) noexcept;
    void runSpaceWidthAndDc (int length, SubBlock&) noexcept;
    void writeOutput (float* left, float* right, int length, const SubBlock&) const noexcept;

    //==============================================================================
    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    int numChannels = 2;

    float targetAmount = 0.0f;
    float smoothedAmount = 0.0f;
    float amountRiseCoeff = 0.0f;
    float amountFallCoeff = 0.0f;

    float activity = 0.0f;
    float activityRiseCoeff = 0.0f;
    float activityFallCoeff = 0.0f;

    float dcCoefficient = 0.999f;

    float inputEnvelope = 0.0f;
    float envelopeAttackCoeff = 0.0f;
    float envelopeReleaseCoeff = 0.0f;

    float lowBandEnvelope = 0.0f;
    float midBandEnvelope = 0.0f;
    float highBandEnvelope = 0.0f;
    float bandAttackCoeff = 0.0f;
    float bandReleaseCoeff = 0.0f;

    float transientFollower = 0.0f;
    float transientLevel = 0.0f;
    float transientAttackCoeff = 0.0f;
    float transientReleaseCoeff = 0.0f;

    float softMode = 0.0f;
    int presetIndex = 0;
    int fieldIndex = 0;
    int rangeIndex = 0;

    EngineTargets targets;
    SvfCoefficients sweepFilter, noiseFilter, lowCrossover, highCrossover;

    int samplesUntilUpdate = 0;
    bool targetsDirty = true;

    float tonePhase = 0.0f;

    std::array<SvfState, 2> sweepStates {}, noiseStates {}, lowCrossoverStates {}, highCrossoverStates {};
    std::array<DcBlockerState, 2> dcStates {};
    std::array<uint32_t, 2> noiseSeeds { 12345u, 12345u };

    SpaceDelay delay;
    OutputLimiter limiter;

    // The amount part of the targets, and the bits of the smoothed amount it was made for.
    EngineTargets amountTargets;
    uint32_t amountOfTargets = 0;

    // Drive normalisation, tanhf (1 + 8 * drive), cached with the targets it belongs to.
    float driveQ = 1.0f;
    float driveNorm = 1.0f;
};
