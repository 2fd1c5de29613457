#pragma once

#include "engine/EngineTargets.h"
#include "engine/SpaceDelay.h"
#include "engine/StateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** The output limiter in its plain frame-by-frame form. */
struct ReferenceLimiter
{
    float ceiling = 0.96605088f;
    float gain = 1.0f;
    float releaseCoeff = 0.001f;

    void process (juce::AudioBuffer<float>& buffer) noexcept;
};

/** The engine in its plain per-sample form: every stage of one sample after the other, the
    limiter frame by frame. BuildUpEngine renders the same audio faster; the tests hold it to
    this form. Kept as it was written, so do not speed it up.
*/
class ReferenceEngine
{
public:
    ReferenceEngine();

    void prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels);
    void reset() noexcept;
    void setParameters (float amount, int modeIndex, int newPresetIndex, int newFieldIndex, int newRangeIndex) noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    bool isAtRest() const noexcept;

private:
    struct DcState
    {
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    bool isHard() const noexcept    { return juce::exactlyEqual (softMode, 0.0f); }
    EngineTargets deriveTargets (float amount) const noexcept;
    void refreshTargets() noexcept;
    void processSamples (float* left, float* right, int start, int length) noexcept;

    double sampleRate = 44100.0;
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
    std::array<DcState, 2> dcStates {};
    std::array<uint32_t, 2> noiseSeeds { 12345u, 12345u };

    SpaceDelay delay;

    ReferenceLimiter limiter;

    float driveQ = 1.0f;
    float driveNorm = 1.0f;
};
