#include "BuildUpEngine.h"

#include "FastTanh.h"
#include "ParkMillerNoise.h"
#include "PresetDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float crossoverDamping = 1.4144272f;   // 1 / 0.707
    constexpr int subBlockSize = 32;

    inline SvfCoefficients filterFor (float cutoffHz, float q, float sampleRate, float top) noexcept
    {
        const auto f = cutoffHz < 10.0f ? 10.0f : std::min (cutoffHz, top);
        return makeSvfCoefficients (f, 1.0f / std::max (q, 0.1f), sampleRate);
    }
}

BuildUpEngine::BuildUpEngine()
{
    limiter.setCeiling (std::pow (10.0f, -0.015f));
}

float BuildUpEngine::onePoleCoefficient (double rate, double seconds) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (rate * seconds)));
}

void BuildUpEngine::prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    // NaN and infinite rates count as 1 too: an infinite one would ask for endless delay lines.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 1.0) ? newSampleRate : 1.0;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    numChannels = juce::jlimit (1, 2, newNumChannels);

    amountRiseCoeff       = onePoleCoefficient (sampleRate, 0.01);
    amountFallCoeff       = onePoleCoefficient (sampleRate, 0.03);
    activityRiseCoeff     = onePoleCoefficient (sampleRate, 0.03);
    activityFallCoeff     = onePoleCoefficient (sampleRate, 1.2);
    envelopeAttackCoeff   = onePoleCoefficient (sampleRate, 0.005);
    envelopeReleaseCoeff  = onePoleCoefficient (sampleRate, 0.06);
    bandAttackCoeff       = onePoleCoefficient (sampleRate, 0.01);
    bandReleaseCoeff      = onePoleCoefficient (sampleRate, 0.2);
    transientAttackCoeff  = onePoleCoefficient (sampleRate, 0.001);
    transientReleaseCoeff = onePoleCoefficient (sampleRate, 0.12);

    dcCoefficient = (float) (1.0 - 31.41592653589793 / sampleRate);   // 5 Hz

    // In double: a float 0.083 would give one sample less at 48 kHz.
    const auto rate = std::max (std::trunc (sampleRate), 1.0);
    const auto toLength = [] (double samples)
    {
        return samples >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() - 8
                                                                    : std::max ((int) samples, 2);
    };
    delay.delayLeft  = toLength (rate * 0.083);
    delay.delayRight = toLength (rate * 0.097);
    delay.resize (std::max (delay.delayLeft, delay.delayRight) + 4);

    limiter.releaseCoeff = onePoleCoefficient (std::max (sampleRate, 1.0), 0.06);
    limiter.gain = 1.0f;

    reset();
}

void BuildUpEngine::reset() noexcept
{
    smoothedAmount = targetAmount;
    activity = targetAmount > restAmount ? 1.0f : 0.0f;

    tonePhase = 0.0f;
    inputEnvelope = 0.0f;
    lowBandEnvelope = midBandEnvelope = highBandEnvelope = 0.0f;
    transientFollower = 0.0f;
    transientLevel = 0.0f;

    samplesUntilUpdate = 0;
    targetsDirty = true;

    sweepStates = {};
    noiseStates = {};
    lowCrossoverStates = {};
    highCrossoverStates = {};
    dcStates = {};
    noiseSeeds = { 12345u, 987654321u };

    delay.clear();
    limiter.gain = 1.0f;
}

void BuildUpEngine::setParameters (float amount, int modeIndex, int newPresetIndex,
                                   int newFieldIndex, int newRangeIndex) noexcept
{
    targetAmount = (! std::isfinite (amount) || amount < 0.0f) ? 0.0f : std::min (amount, 1.0f);

    const auto soft = modeIndex == 1 ? 1.0f : 0.0f;
    const auto preset = juce::jlimit (0, numPresets - 1, newPresetIndex);
    const auto field = juce::jlimit (0, 2, newFieldIndex);
    const auto range = juce::jlimit (0, 3, newRangeIndex);

    if (juce::exactlyEqual (soft, softMode) && preset == presetIndex && field == fieldIndex && range == rangeIndex)
        return;

    softMode = soft;
    presetIndex = preset;
    fieldIndex = field;
    rangeIndex = range;
    targetsDirty = true;
}

float BuildUpEngine::smoothStep (float edge0, float edge1, float x) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / std::max (edge1 - edge0, 0.000001f));
    return t * t * (3.0f - 2.0f * t);
}

EngineTargets BuildUpEngine::deriveTargets (float x) const noexcept
{
    auto t = deriveAmountTargets (x);
    applyLiveMeasurements (t);
    return t;
}

EngineTargets BuildUpEngine::deriveAmountTargets (float x) const noexcept
{
    const auto& p = getPresetDefinition (presetIndex);
    const auto hard = isHard();
    const auto x2 = x * x;

    EngineTargets t;
    t.sweepCutoffHz = p.sweepStartHz * std::pow (p.sweepEndHz / p.sweepStartHz, x);
    t.sweepQ = 0.707f + x2 * (hard ? p.resonanceHard : p.resonanceSoft);
    t.noiseCentreHz = std::min (2.0f * t.sweepCutoffHz + 200.0f, 0.45f * (float) sampleRate);
    t.noiseQ = p.noiseQ;
    t.noiseLevel = x2 * p.noiseLevel;

    if (! hard)
        t.noiseLevel *= 0.55f;

    t.drive = x2 * (hard ? p.driveHard : p.driveSoft);

    // Without the activity, which applyLiveMeasurements multiplies in.
    const auto spaceScale = hard ? 1.0f : 0.7f;
    t.spaceFeedback = spaceScale * p.spaceFeedback * x;

    const auto e = smoothStep (0.0f, 0.2f, x);
    t.spaceSend = e * (spaceScale * p.spaceSend);

    t.widthGain = std::pow (10.0f, std::min (x * (hard ? p.widthDbHard : p.widthDbSoft), 8.0f) / 20.0f);
    t.toneLevel = x2 * (hard ? p.toneLevelHard : p.toneLevelSoft);
    t.toneFrequencyHz = 110.0f * std::pow (32.0f, x);

    const auto theta = e * 1.5707964f;
    t.wetGain = std::sin (theta);
    t.dryGain = std::cos (theta);

    t.outputGain = (1.0f - 0.15f * x) * p.outputGain;
    t.dcCoefficient = dcCoefficient;
    return t;
}

void BuildUpEngine::applyLiveMeasurements (EngineTargets& t) const noexcept
{
    // Bright material lifts the noise band and level, bass-heavy material the drive.
    const auto sum = lowBandEnvelope + midBandEnvelope + highBandEnvelope;

    if (sum > 0.000001f)
    {
        const auto h = highBandEnvelope / sum * 0.3f + 0.85f;
        const auto l = lowBandEnvelope / sum * 0.2f + 0.9f;
        t.noiseCentreHz = h * t.noiseCentreHz;
        t.noiseLevel = h * t.noiseLevel;
        t.drive = l * t.drive;
    }

    t.spaceFeedback = t.spaceFeedback * activity;
    t.spaceSend = t.spaceSend * activity;
}

bool BuildUpEngine::isAtRest() const noexcept
{
    return targetAmount <= restAmount && smoothedAmount <= 0.000001f && activity <= 0.000001f;
}

void BuildUpEngine::refreshTargets() noexcept
{
    const auto sr = (float) sampleRate;
    const auto top = std::max (0.45f * sr, 20.0f);

    // What depends only on the amount (with the preset, mode and rate, whose changes set
    // targetsDirty) is kept while the smoothed amount holds still, as it does whenever the
    // knob does: the powf, sinf, cosf and the sweep's tanf are then left out.
    uint32_t amountBits;
    std::memcpy (&amountBits, &smoothedAmount, sizeof amountBits);

    if (targetsDirty || amountBits != amountOfTargets)
    {
        amountTargets = deriveAmountTargets (smoothedAmount);
        amountOfTargets = amountBits;
        sweepFilter = filterFor (amountTargets.sweepCutoffHz, amountTargets.sweepQ, sr, top);
    }

    if (targetsDirty)
    {
        lowCrossover  = makeSvfCoefficients (std::min (top, 250.0f),  crossoverDamping, sr);
        highCrossover = makeSvfCoefficients (std::min (top, 4000.0f), crossoverDamping, sr);
    }

    targets = amountTargets;
    applyLiveMeasurements (targets);
    noiseFilter = filterFor (targets.noiseCentreHz, targets.noiseQ, sr, top);

    // tanhf (q) is the same for every sample of the sub-block.
    driveQ = 1.0f + 8.0f * targets.drive;
    driveNorm = std::tanh (driveQ);

    targetsDirty = false;
    samplesUntilUpdate = subBlockSize;
}

void BuildUpEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();

    if (n < 1)
        return;

    const juce::ScopedNoDenormals noDenormals;

    if (isAtRest())
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = (numChannels == 2 && buffer.getNumChannels() >= 2) ? buffer.getWritePointer (1) : nullptr;

    for (int start = 0; start < n; start += subBlockSize)
    {
        const auto length = std::min (subBlockSize, n - start);

        if (targetsDirty || samplesUntilUpdate <= 0)
            refreshTargets();

        processSubBlock (left + start, right != nullptr ? right + start : nullptr, length);
        samplesUntilUpdate -= length;
    }

    // While anything is still sounding (also the tail after the amount has dropped), nothing
    // may leave the engine above the ceiling.
    limiter.process (buffer);
}

//==============================================================================
/** What one stage of a sub-block hands to the next. The arrays that vector stages read are
    written (or padded with zeros) up to a multiple of four samples first, so that no stage
    reads a float nothing wrote.
*/
struct BuildUpEngine::SubBlock
{
    alignas (16) float inL[subBlockSize];           // sanitised input, also the dry signal
    alignas (16) float inR[subBlockSize];
    alignas (16) float peak[subBlockSize];          // max (|inL|, |inR|)
    alignas (16) float addL[subBlockSize];          // mid/side terms the field passes around the chain
    alignas (16) float addR[subBlockSize];
    alignas (16) float paths[2 * subBlockSize];     // left and right path after the field, interleaved
    alignas (16) float chain[2 * subBlockSize];     // the chain from the filters on, interleaved the same way
    alignas (16) float envGain[subBlockSize];
    alignas (16) float duck[subBlockSize];
    alignas (16) float out[2 * subBlockSize];       // the chain after the DC blocker, interleaved
};

void BuildUpEngine::processSubBlock (float* left, float* right, int length) noexcept
{
    SubBlock block;
    readInput (left, right, length, block);

    switch (rangeIndex)
    {
        case 1:  runFilters<1> (length, block); break;
        case 2:  runFilters<2> (length, block); break;
        case 3:  runFilters<3> (length, block); break;
        default: runFilters<0> (length, block); break;
    }

    // The drive works on whole groups of four samples.
    for (int i = 2 * length; i < 2 * ((length + 3) & ~3); ++i)
        block.chain[i] = 0.0f;

    if (targets.drive > 0.001f)
        applyDrive (length, block);

    if (targets.toneLevel > 0.0001f)
        addTone (length, block);

    runSpaceWidthAndDc (length, block);
    writeOutput (left, right, length, block);
}

void BuildUpEngine::readInput (const float* left, const float* right, int length, SubBlock& block) const noexcept
{
    const auto field = fieldIndex;
    const Float4 half (0.5f);

    for (int i = 0; i < length; i += 4)
    {
        auto inL = Float4::loadUpTo4 (left + i, length - i);
        inL = inL & isFinite (inL);
        auto inR = inL;

        if (right != nullptr)
        {
            inR = Float4::loadUpTo4 (right + i, length - i);
            inR = inR & isFinite (inR);
        }

        inL.store (block.inL + i);
        inR.store (block.inR + i);
        max (abs (inL), abs (inR)).store (block.peak + i);

        auto a = inL, b = inR, addL = Float4(), addR = Float4();

        if (field != 0)
        {
            const auto mid = (inL + inR) * half;
            const auto side = (inL - inR) * half;

            if (field == 1)
            {
                a = mid;  b = mid;  addL = side;  addR = -side;
            }
            else
            {
                a = side; b = -side; addL = mid;  addR = mid;
            }
        }

        addL.store (block.addL + i);
        addR.store (block.addR + i);
        interleaveLow (a, b).store (block.paths + 2 * i);
        interleaveHigh (a, b).store (block.paths + 2 * i + 4);
    }
}

template <int range>
void BuildUpEngine::runFilters (int length, SubBlock& block) noexcept
{
    // A non-finite filter state needs the input far beyond any audio level, so the pass first
    // runs without clearing such states and is repeated with the clearing when one turned up.
    if (! runFilterPass<range, false> (length, block))
        runFilterPass<range, true> (length, block);
}

template <int range, bool checked>
bool BuildUpEngine::runFilterPass (int length, SubBlock& block) noexcept
{
    // Four followers share one vector: the amount, the activity, the input envelope and the
    // transient follower, each lane with its own rise and fall. Selects instead of branches,
    // since whether an envelope rises or falls changes with every few samples of audio.
    // The four crossover channels share another vector, the two sweep and two noise
    // channels a third. Locals keep the state in registers; nothing is stored back before
    // the pass has finished.
    const auto target = targetAmount;
    const auto activityGoal = target > restAmount ? 1.0f : 0.0f;
    const auto transientDecay = 1.0f - transientReleaseCoeff;
    const auto duckDepth = isHard() ? 0.55f : 0.35f;
    const auto noiseLevel = targets.noiseLevel;

    Float4 followers (smoothedAmount, activity, inputEnvelope, transientFollower);
    const Float4Choice riseOrFall ({ amountRiseCoeff, activityRiseCoeff, envelopeAttackCoeff, transientAttackCoeff },
                                     { amountFallCoeff, activityFallCoeff, envelopeReleaseCoeff, transientReleaseCoeff });
    const Float4 goals (target, activityGoal, 0.0f, 0.0f);
    const auto peakLanes = greaterThan (Float4 (0.0f, 0.0f, 1.0f, 1.0f), Float4());
    const Float4 zero, one (1.0f), fifty (50.0f);

    auto transient = transientLevel;
    ParkMillerNoise::Pair noise (noiseSeeds[0], noiseSeeds[1]);

    SvfQuad crossovers, sweepAndNoise;
    crossovers.setCoefficients (lowCrossover, highCrossover, lowCrossover, highCrossover);
    crossovers.setStates (lowCrossoverStates[0], highCrossoverStates[0], lowCrossoverStates[1], highCrossoverStates[1]);
    sweepAndNoise.setCoefficients (sweepFilter, sweepFilter, noiseFilter, noiseFilter);
    sweepAndNoise.setStates (sweepStates[0], sweepStates[1], noiseStates[0], noiseStates[1]);
    const Float4 noiseK (noiseFilter.k);

    // Low, mid and high band followers; the fourth lane repeats the high one.
    Float4 bandEnvelopes (lowBandEnvelope, midBandEnvelope, highBandEnvelope, highBandEnvelope);
    const Float4Choice attackOrRelease { Float4 (bandAttackCoeff), Float4 (bandReleaseCoeff) };

    for (int i = 0; i < length; ++i)
    {
        // follower + (input - follower) * c, c the rise while the input is above the follower.
        // The sign of the step decides the same way: where they could differ, the step is 0
        // and leaves the follower as it is with either coefficient.
        const auto in = select (peakLanes, Float4 (block.peak[i]), goals);
        const auto step = in - followers;
        followers = followers + step * riseOrFall.choose (greaterThan (step, zero));

        // jlimit (0, 1, 50 * envelope)
        const auto envGain = min (max (fifty * followers, zero), one).get<2>();

        const auto d = step.get<3>();
        transient = d > 0.05f ? 1.0f : transient * transientDecay;
        const auto duck = 1.0f - duckDepth * transient;

        const auto ab = Float4::loadPair (block.paths + 2 * i);              // a, b, 0, 0
        const auto x = ab.shuffleWith<0, 0, 1, 1> (ab);                       // a, a, b, b
        const Float4 hp = crossovers.template step<checked> (x).highPass;              // hp250L, hp4kL, hp250R, hp4kR
        const auto split = x.shuffleWith<0, 2, 0, 2> (hp);                   // a, b, hp250L, hp250R
        const auto bands = split.shuffleWith<0, 2, 1, 3> (split) - hp;       // lowL, midL, lowR, midR

        const auto absBands = abs (bands), absHigh = abs (hp);
        const auto bandPeak = max (absBands.shuffleWith<0, 1, 1, 1> (absHigh),    // |lowL|, |midL|, |highL|
                                   absBands.shuffleWith<2, 3, 3, 3> (absHigh));   // |lowR|, |midR|, |highR|
        bandEnvelopes = bandEnvelopes + (bandPeak - bandEnvelopes) * attackOrRelease.choose (greaterThan (bandPeak, bandEnvelopes));

        noise.step();
        const auto white = noise.samples();   // left in lane 0, right in lane 2

        // Left path, right path, left noise, right noise.
        Float4 input;

        if constexpr (range == 1)       input = bands.shuffleWith<0, 2, 0, 2> (white);
        else if constexpr (range == 2)  input = bands.shuffleWith<1, 3, 0, 2> (white);
        else if constexpr (range == 3)  input = hp.shuffleWith<1, 3, 0, 2> (white);
        else                            input = ab.shuffleWith<0, 1, 0, 2> (white);

        const SvfQuad::Output filtered = sweepAndNoise.template step<checked> (input);
        const auto noiseOut = noiseK * filtered.bandPass;
        const auto noiseGain = envGain * noiseLevel * duck;
        const auto chain = filtered.highPass + noiseOut.shuffleWith<2, 3, 2, 3> (noiseOut) * Float4 (noiseGain);
        chain.storePair (block.chain + 2 * i);

        block.envGain[i] = envGain;
        block.duck[i] = duck;
    }

    if constexpr (! checked)
        if (! (crossovers.statesAreFinite() && sweepAndNoise.statesAreFinite()))
            return false;

    smoothedAmount = followers.get<0>();
    activity = followers.get<1>();
    inputEnvelope = followers.get<2>();
    transientFollower = followers.get<3>();
    transientLevel = transient;
    noiseSeeds = { noise.left(), noise.right() };

    lowBandEnvelope = bandEnvelopes.get<0>();
    midBandEnvelope = bandEnvelopes.get<1>();
    highBandEnvelope = bandEnvelopes.get<2>();

    lowCrossoverStates = { crossovers.getState<0>(), crossovers.getState<2>() };
    highCrossoverStates = { crossovers.getState<1>(), crossovers.getState<3>() };
    sweepStates = { sweepAndNoise.getState<0>(), sweepAndNoise.getState<1>() };
    noiseStates = { sweepAndNoise.getState<2>(), sweepAndNoise.getState<3>() };
    return true;
}

void BuildUpEngine::applyDrive (int length, SubBlock& block) const noexcept
{
    const Float4 q (driveQ), norm (driveNorm);

    for (int i = 0; i < 2 * length; i += 8)
    {
        auto first = Float4::load (block.chain + i) * q;
        auto second = Float4::load (block.chain + i + 4) * q;
        FastTanh::tanh8 (first, second);
        (first / norm).store (block.chain + i);
        (second / norm).store (block.chain + i + 4);
    }
}

void BuildUpEngine::addTone (int length, SubBlock& block) noexcept
{
    const auto step = targets.toneFrequencyHz * twoPi / (float) sampleRate;
    const auto level = targets.toneLevel;
    auto phase = tonePhase;

    for (int i = 0; i < length; ++i)
    {
        phase += step;

        if (phase > twoPi)
            phase -= twoPi;

        const auto tone = std::sin (phase) * level * block.envGain[i] * block.duck[i];
        block.chain[2 * i] += tone;
        block.chain[2 * i + 1] += tone;
    }

    tonePhase = phase;
}

void BuildUpEngine::runSpaceWidthAndDc (int length, SubBlock& block) noexcept
{
    // Left and right share a vector (lanes 0 and 1) through the delay's damping, the width
    // and the DC blocker; only the delay lines' reads and writes go one line at a time.
    const Float4 feedback (targets.spaceFeedback), widthGain (targets.widthGain), dcPole (targets.dcCoefficient);
    const Float4 half (0.5f), damping (0.55f), negateSecond (0.0f, -0.0f, 0.0f, -0.0f);
    const auto sendLevel = targets.spaceSend;

    Float4 damp (delay.dampLeft, delay.dampRight, 0.0f, 0.0f);
    Float4 dcX (dcStates[0].x1, dcStates[1].x1, 0.0f, 0.0f), dcY (dcStates[0].y1, dcStates[1].y1, 0.0f, 0.0f);

    const auto widthAndDc = [&] (Float4 ab, int i)
    {
        // m = (a + b) * 0.5, s = (a - b) * 0.5 * width; a = m + s, b = m - s.
        const auto sum = ab + ab.shuffleWith<1, 0, 1, 0> (ab);
        const auto side = (ab - ab.shuffleWith<1, 0, 1, 0> (ab)) * half * widthGain;
        ab = sum * half + (side.shuffleWith<0, 0, 0, 0> (side) ^ negateSecond);

        // A non-finite output clears the blocker's state and gives 0.
        auto y = dcPole * dcY + (ab - dcX);
        const auto finite = isFinite (y);
        y = y & finite;
        dcX = ab & finite;
        dcY = y;
        y.storePair (block.out + 2 * i);
    };

    const auto delayLength = delay.getLength();

    if (delayLength > 0 && (int) delay.bufferRight.size() == delayLength)
    {
        auto* const lineL = delay.bufferLeft.data();
        auto* const lineR = delay.bufferRight.data();
        auto writeL = delay.writeLeft, writeR = delay.writeRight;
        auto readL = writeL - delay.delayLeft, readR = writeR - delay.delayRight;

        if (readL < 0) readL += delayLength;
        if (readR < 0) readR += delayLength;

        for (int i = 0; i < length;)
        {
            // Up to the next wrap of any of the four positions they just count up.
            const auto run = std::min ({ length - i, delayLength - readL, delayLength - readR,
                                         delayLength - writeL, delayLength - writeR });
            const auto* fromL = lineL + readL;
            const auto* fromR = lineR + readR;
            auto* toL = lineL + writeL;
            auto* toR = lineR + writeR;

            for (int k = 0; k < run; ++k, ++i)
            {
                auto ab = Float4::loadPair (block.chain + 2 * i);

                // Each line takes its own path plus the other line's damped output.
                damp = damp + (Float4 (fromL[k], fromR[k], 0.0f, 0.0f) - damp) * damping;
                auto written = ab + feedback * damp.shuffleWith<1, 0, 1, 0> (damp);
                written = written & isFinite (written);
                toL[k] = written.get<0>();
                toR[k] = written.get<1>();

                ab = ab + damp * Float4 (block.duck[i] * sendLevel);
                widthAndDc (ab & isFinite (ab), i);
            }

            const auto wrap = [delayLength, run] (int& position) { position += run; if (position >= delayLength) position = 0; };
            wrap (readL);
            wrap (readR);
            wrap (writeL);
            wrap (writeR);
        }

        delay.writeLeft = writeL;
        delay.writeRight = writeR;
    }
    else
    {
        for (int i = 0; i < length; ++i)
            widthAndDc (Float4::loadPair (block.chain + 2 * i), i);
    }

    for (int i = 2 * length; i < 2 * ((length + 3) & ~3); ++i)
        block.out[i] = 0.0f;

    dcStates[0] = { dcX.get<0>(), dcY.get<0>() };
    dcStates[1] = { dcX.get<1>(), dcY.get<1>() };
    delay.dampLeft = damp.get<0>();
    delay.dampRight = damp.get<1>();
}

void BuildUpEngine::writeOutput (float* left, float* right, int length, const SubBlock& block) const noexcept
{
    const Float4 wet (targets.outputGain * targets.wetGain), dry (targets.dryGain);

    for (int i = 0; i < length; i += 4)
    {
        const auto first = Float4::load (block.out + 2 * i), second = Float4::load (block.out + 2 * i + 4);
        const auto mixL = (first.shuffleWith<0, 2, 0, 2> (second) + Float4::load (block.addL + i)) * wet + Float4::load (block.inL + i) * dry;
        mixL.storeUpTo4 (left + i, length - i);

        if (right != nullptr)
        {
            const auto mixR = (first.shuffleWith<1, 3, 1, 3> (second) + Float4::load (block.addR + i)) * wet + Float4::load (block.inR + i) * dry;
            mixR.storeUpTo4 (right + i, length - i);
        }
    }
}
