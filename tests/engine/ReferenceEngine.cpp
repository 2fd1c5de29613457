/*
 * Renders the engine's effect one sample at a time and keeps every stage's state in member fields
 * between calls. prepare turns the sample rate into smoothing coefficients and delay lengths, then
 * calls reset. setParameters clamps the controls and marks the derived targets stale. process
 * walks the buffer in 32-sample sub-blocks: at the start of each one, refreshTargets rebuilds
 * filter coefficients from the smoothed amount, band envelopes and activity. processSamples then
 * runs the chain on local copies of the state and writes them back, and the limiter clamps the
 * whole buffer last.
 */
#include "ReferenceEngine.h"

#include "engine/FastTanh.h"
#include "engine/ParkMillerNoise.h"
#include "engine/PresetDefinition.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;
    // Passed as the damping (1/q) of both crossover filters, so each has q 0.707.
    constexpr float crossoverDamping = 1.4144272f;   // 1 / 0.707
    // Targets and filter coefficients stay fixed for this many samples; process cuts the buffer
    // into chunks of this size.
    constexpr int subBlockSize = 32;
    // An amount at or below this counts as off: the activity goal drops to 0 and isAtRest can
    // become true.
    constexpr float restAmount = 0.0005f;

    inline float finiteOrZero (float x) noexcept
    {
        // A NaN or infinite sample becomes 0 here, so it cannot reach the filter, envelope or
        // delay state, where it would stay.
        return std::isfinite (x) ? x : 0.0f;
    }

    inline float follow (float value, float input, float attack, float release) noexcept
    {
        // One-pole step toward input, using the attack coefficient while rising and the release
        // coefficient while falling.
        return value + (input - value) * (input > value ? attack : release);
    }

    float onePoleCoefficient (double rate, double seconds) noexcept
    {
        // Per-sample step of a one-pole reaching about 63% in the given time. At 48000 Hz and 0.01
        // s: 480 samples, coefficient 1 - exp(-1/480) ≈ 0.00208.
        return (float) (1.0 - std::exp (-1.0 / (rate * seconds)));
    }

    float smoothStep (float edge0, float edge1, float x) noexcept
    {
        // Clamped Hermite curve; the denominator floor avoids a division by zero when the edges
        // coincide. With edges 0 and 0.2, x = 0.1 gives t = 0.5 and a result of 0.5.
        const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / std::max (edge1 - edge0, 0.000001f));
        return t * t * (3.0f - 2.0f * t);
    }

    inline SvfCoefficients filterFor (float cutoffHz, float q, float sampleRate, float top) noexcept
    {
        // Cutoff clamped to between 10 Hz and top; q floored at 0.1, so the damping 1/q is at most
        // 10.
        const auto f = cutoffHz < 10.0f ? 10.0f : std::min (cutoffHz, top);
        return makeSvfCoefficients (f, 1.0f / std::max (q, 0.1f), sampleRate);
    }
}

ReferenceEngine::ReferenceEngine()
{
    // 10^-0.015 is a ceiling of -0.3 dB, about 0.966.
    limiter.ceiling = juce::jlimit (0.0001f, 4.0f, std::pow (10.0f, -0.015f));
}

void ReferenceEngine::prepare (double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    // NaN and infinite rates count as 1 too: an infinite one would ask for endless delay lines.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 1.0) ? newSampleRate : 1.0;
    // Block size plays no part, because processing is always cut into fixed sub-blocks.
    juce::ignoreUnused (newMaxBlockSize);
    numChannels = juce::jlimit (1, 2, newNumChannels);

    // Times in seconds. The 1.2 s activity fall lets the delay feedback and send fade out after
    // the amount drops, instead of stopping at once.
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

    // 1 - 2π·5/rate; at 48000 Hz this is about 0.999346.
    dcCoefficient = (float) (1.0 - 31.41592653589793 / sampleRate);   // 5 Hz

    // In double: a float 0.083 would give one sample less at 48 kHz.
    const auto rate = std::max (std::trunc (sampleRate), 1.0);
    // At least 2 samples. A huge value is capped just below INT_MAX, so the +4 in resize cannot
    // overflow.
    const auto toLength = [] (double samples)
    {
        return samples >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() - 8
                                                                    : std::max ((int) samples, 2);
    };
    // At 48000 Hz: 3984 samples left and 4656 right, and a buffer of 4660.
    delay.delayLeft  = toLength (rate * 0.083);
    delay.delayRight = toLength (rate * 0.097);
    delay.resize (std::max (delay.delayLeft, delay.delayRight) + 4);

    limiter.releaseCoeff = onePoleCoefficient (std::max (sampleRate, 1.0), 0.06);
    limiter.gain = 1.0f;

    // Clears all state, so the newly sized delay and the new coefficients start from silence.
    reset();
}

void ReferenceEngine::reset() noexcept
{
    // The smoothed amount jumps straight to the target, so a reset does not fade the effect in
    // again.
    smoothedAmount = targetAmount;
    activity = targetAmount > restAmount ? 1.0f : 0.0f;

    tonePhase = 0.0f;
    inputEnvelope = 0.0f;
    lowBandEnvelope = midBandEnvelope = highBandEnvelope = 0.0f;
    transientFollower = 0.0f;
    transientLevel = 0.0f;

    samplesUntilUpdate = 0;
    // Forces refreshTargets on the first sub-block of the next process call.
    targetsDirty = true;

    sweepStates = {};
    noiseStates = {};
    lowCrossoverStates = {};
    highCrossoverStates = {};
    dcStates = {};
    // Different seeds per side keep the left and right noise uncorrelated.
    noiseSeeds = { 12345u, 987654321u };

    delay.clear();
    limiter.gain = 1.0f;
}

void ReferenceEngine::setParameters (float amount, int modeIndex, int newPresetIndex,
                                     int newFieldIndex, int newRangeIndex) noexcept
{
    // NaN and negative values become 0, anything above 1 becomes 1. Changing only the amount does
    // not mark targets dirty, because targets follow the smoothed amount every sub-block anyway.
    targetAmount = (! std::isfinite (amount) || amount < 0.0f) ? 0.0f : std::min (amount, 1.0f);

    // Any mode index other than 1 means hard mode.
    const auto soft = modeIndex == 1 ? 1.0f : 0.0f;
    const auto preset = juce::jlimit (0, numPresets - 1, newPresetIndex);
    const auto field = juce::jlimit (0, 2, newFieldIndex);
    const auto range = juce::jlimit (0, 3, newRangeIndex);

    // Unchanged discrete settings leave targetsDirty as it is.
    if (juce::exactlyEqual (soft, softMode) && preset == presetIndex && field == fieldIndex && range == rangeIndex)
        return;

    softMode = soft;
    presetIndex = preset;
    fieldIndex = field;
    rangeIndex = range;
    targetsDirty = true;
}

EngineTargets ReferenceEngine::deriveTargets (float x) const noexcept
{
    const auto& p = getPresetDefinition (presetIndex);
    const auto hard = isHard();
    const auto x2 = x * x;

    EngineTargets t;
    // Geometric sweep from start (x = 0) to end (x = 1). For example, if start were 200 Hz and end
    // 8000 Hz, x = 0.5 would give 200·√40 ≈ 1265 Hz.
    t.sweepCutoffHz = p.sweepStartHz * std::pow (p.sweepEndHz / p.sweepStartHz, x);
    t.sweepQ = 0.707f + x2 * (hard ? p.resonanceHard : p.resonanceSoft);
    // The noise band sits at twice the sweep cutoff plus 200 Hz, capped at 0.45 of the sample
    // rate.
    t.noiseCentreHz = std::min (2.0f * t.sweepCutoffHz + 200.0f, 0.45f * (float) sampleRate);
    t.noiseQ = p.noiseQ;
    t.noiseLevel = x2 * p.noiseLevel;

    if (! hard)
        t.noiseLevel *= 0.55f;

    t.drive = x2 * (hard ? p.driveHard : p.driveSoft);

    // Bright material lifts the noise band and level, bass-heavy material the drive.
    const auto sum = lowBandEnvelope + midBandEnvelope + highBandEnvelope;

    if (sum > 0.000001f)
    {
        // Because the band shares lie between 0 and 1, h stays in 0.85–1.15 and l in 0.9–1.1. With
        // all energy in the high band, h = 1.15.
        const auto h = highBandEnvelope / sum * 0.3f + 0.85f;
        const auto l = lowBandEnvelope / sum * 0.2f + 0.9f;
        t.noiseCentreHz = h * t.noiseCentreHz;
        t.noiseLevel = h * t.noiseLevel;
        t.drive = l * t.drive;
    }

    const auto spaceScale = hard ? 1.0f : 0.7f;
    // Scaled by activity, so feedback and send die away over the activity fall time once the
    // amount is at rest.
    t.spaceFeedback = spaceScale * p.spaceFeedback * x * activity;

    // e reaches 1 at x = 0.2, so the wet path and the send come in over the first fifth of the
    // amount.
    const auto e = smoothStep (0.0f, 0.2f, x);
    t.spaceSend = e * (spaceScale * p.spaceSend) * activity;

    // Width in dB is capped at 8, which is a gain of at most about 2.51.
    t.widthGain = std::pow (10.0f, std::min (x * (hard ? p.widthDbHard : p.widthDbSoft), 8.0f) / 20.0f);
    t.toneLevel = x2 * (hard ? p.toneLevelHard : p.toneLevelSoft);
    // 110 Hz at x = 0, up to 3520 Hz at x = 1.
    t.toneFrequencyHz = 110.0f * std::pow (32.0f, x);

    // Equal-power crossfade: at e = 0.5 both gains are about 0.707.
    const auto theta = e * 1.5707964f;
    t.wetGain = std::sin (theta);
    t.dryGain = std::cos (theta);

    // Full amount lowers the output gain by 15%.
    t.outputGain = (1.0f - 0.15f * x) * p.outputGain;
    t.dcCoefficient = dcCoefficient;
    return t;
}

bool ReferenceEngine::isAtRest() const noexcept
{
    // All three must have decayed; otherwise the tail of the delay and smoothing would be cut off.
    return targetAmount <= restAmount && smoothedAmount <= 0.000001f && activity <= 0.000001f;
}

void ReferenceEngine::refreshTargets() noexcept
{
    targets = deriveTargets (smoothedAmount);

    const auto sr = (float) sampleRate;
    // The 20 Hz floor keeps a usable top frequency at very low sample rates.
    const auto top = std::max (0.45f * sr, 20.0f);

    sweepFilter = filterFor (targets.sweepCutoffHz, targets.sweepQ, sr, top);
    noiseFilter = filterFor (targets.noiseCentreHz, targets.noiseQ, sr, top);
    lowCrossover  = makeSvfCoefficients (std::min (top, 250.0f),  crossoverDamping, sr);
    highCrossover = makeSvfCoefficients (std::min (top, 4000.0f), crossoverDamping, sr);

    // tanhf (q) is the same for every sample of the sub-block.
    driveQ = 1.0f + 8.0f * targets.drive;
    // Dividing tanh(q·x) by tanh(q) maps an input of 1 back to 1.
    driveNorm = std::tanh (driveQ);

    targetsDirty = false;
    samplesUntilUpdate = subBlockSize;
}

void ReferenceEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();

    if (n < 1)
        return;

    const juce::ScopedNoDenormals noDenormals;

    // At rest the buffer passes untouched, limiter included.
    if (isAtRest())
        return;

    auto* left = buffer.getWritePointer (0);
    // With a mono engine or a mono buffer this is null; processSamples then feeds the left input
    // to both paths and writes only left.
    auto* right = (numChannels == 2 && buffer.getNumChannels() >= 2) ? buffer.getWritePointer (1) : nullptr;

    for (int start = 0; start < n; start += subBlockSize)
    {
        // The last sub-block may be shorter than 32.
        const auto length = std::min (subBlockSize, n - start);

        // After a full sub-block the counter reaches 0, so targets are rebuilt at least every 32
        // samples.
        if (targetsDirty || samplesUntilUpdate <= 0)
            refreshTargets();

        processSamples (left, right, start, length);
        samplesUntilUpdate -= length;
    }

    // While anything is still sounding (also the tail after the amount has dropped), nothing
    // may leave the engine above the ceiling.
    limiter.process (buffer);
}

void ReferenceEngine::processSamples (float* const left, float* const right, int start, int length) noexcept
{
    // Work on local copies: the buffer's floats could otherwise alias the engine's fields
    // and keep the compiler from holding the state in registers.
    const auto t = targets;
    const auto hard = isHard();
    const auto sr = (float) sampleRate;
    const auto duckDepth = hard ? 0.55f : 0.35f;
    const auto wet = t.outputGain * t.wetGain;
    const auto driveOn = t.drive > 0.001f;
    const auto toneOn = t.toneLevel > 0.0001f;
    const auto toneStep = t.toneFrequencyHz * twoPi / sr;
    const auto q = driveQ;
    const auto norm = driveNorm;
    const auto field = fieldIndex;
    const auto range = rangeIndex;
    const auto sweep = sweepFilter, noise = noiseFilter, lowX = lowCrossover, highX = highCrossover;

    const auto targetAmountLocal = targetAmount;
    // Rise coefficient while the target is above the smoothed value, fall coefficient otherwise.
    const auto amountCoeff = [&] (float smoothed) { return targetAmountLocal > smoothed ? amountRiseCoeff : amountFallCoeff; };
    const auto activityGoal = targetAmountLocal > restAmount ? 1.0f : 0.0f;

    auto smoothed = smoothedAmount;
    auto act = activity;
    auto envelope = inputEnvelope;
    auto lowEnv = lowBandEnvelope, midEnv = midBandEnvelope, highEnv = highBandEnvelope;
    auto follower = transientFollower;
    auto transient = transientLevel;
    auto phase = tonePhase;

    auto sweepL = sweepStates[0], sweepR = sweepStates[1];
    auto noiseL = noiseStates[0], noiseR = noiseStates[1];
    auto lowL = lowCrossoverStates[0], lowR = lowCrossoverStates[1];
    auto highL = highCrossoverStates[0], highR = highCrossoverStates[1];
    auto dcL = dcStates[0], dcR = dcStates[1];
    auto seedL = noiseSeeds[0], seedR = noiseSeeds[1];

    const auto delayLength = delay.getLength();
    // The space stage runs only when both delay buffers have the shared length.
    const auto spaceOn = delayLength > 0 && (int) delay.bufferRight.size() == delayLength;
    auto* const lineL = delay.bufferLeft.data();
    auto* const lineR = delay.bufferRight.data();
    auto writeL = delay.writeLeft, writeR = delay.writeRight;
    auto dampL = delay.dampLeft, dampR = delay.dampRight;
    const auto delayL = delay.delayLeft, delayR = delay.delayRight;

    for (int i = start; i < start + length; ++i)
    {
        smoothed += (targetAmountLocal - smoothed) * amountCoeff (smoothed);
        act += (activityGoal - act) * (activityGoal > act ? activityRiseCoeff : activityFallCoeff);

        const auto inL = finiteOrZero (left[i]);
        const auto inR = right != nullptr ? finiteOrZero (right[i]) : inL;

        const auto peak = std::max (std::abs (inL), std::abs (inR));
        envelope = follow (envelope, peak, envelopeAttackCoeff, envelopeReleaseCoeff);
        // Reaches 1 once the envelope is 0.02; quieter input scales the noise and tone down
        // proportionally.
        const auto envGain = juce::jlimit (0.0f, 1.0f, 50.0f * envelope);

        auto a = inL, b = inR, addL = 0.0f, addR = 0.0f;

        // Field 1 processes mid on both paths and adds the side back unprocessed; field 2 does the
        // reverse. Field 0 processes both channels as they are.
        if (field != 0)
        {
            const auto mid = (inL + inR) * 0.5f;
            const auto side = (inL - inR) * 0.5f;

            if (field == 1)
            {
                a = mid;  b = mid;  addL = side;  addR = -side;
            }
            else
            {
                a = side; b = -side; addL = mid;  addR = mid;
            }
        }

        const auto hp250L = processSvf (lowX, lowL, a).highPass;
        const auto hp4kL  = processSvf (highX, highL, a).highPass;
        const auto hp250R = processSvf (lowX, lowR, b).highPass;
        const auto hp4kR  = processSvf (highX, highR, b).highPass;

        // The three bands add back up exactly to the input: low = input − hp250, mid = hp250 −
        // hp4k, high = hp4k.
        const auto lowBandL = a - hp250L, midBandL = hp250L - hp4kL, highBandL = hp4kL;
        const auto lowBandR = b - hp250R, midBandR = hp250R - hp4kR, highBandR = hp4kR;

        lowEnv  = follow (lowEnv,  std::max (std::abs (lowBandL),  std::abs (lowBandR)),  bandAttackCoeff, bandReleaseCoeff);
        midEnv  = follow (midEnv,  std::max (std::abs (midBandL),  std::abs (midBandR)),  bandAttackCoeff, bandReleaseCoeff);
        highEnv = follow (highEnv, std::max (std::abs (highBandL), std::abs (highBandR)), bandAttackCoeff, bandReleaseCoeff);

        const auto d = peak - follower;
        follower += d * (d > 0.0f ? transientAttackCoeff : transientReleaseCoeff);
        // A rise of more than 0.05 above the follower sets the transient level to 1. Otherwise it
        // decays by the release coefficient each sample, and the duck lowers noise, tone and send
        // accordingly.
        transient = d > 0.05f ? 1.0f : transient * (1.0f - transientReleaseCoeff);
        const auto duck = 1.0f - duckDepth * transient;

        // Range 0 feeds the full signal to the sweep; ranges 1–3 feed only the low, mid or high
        // band.
        switch (range)
        {
            case 1:  a = lowBandL;  b = lowBandR;  break;
            case 2:  a = midBandL;  b = midBandR;  break;
            case 3:  a = highBandL; b = highBandR; break;
            default: break;
        }

        a = processSvf (sweep, sweepL, a).highPass;
        b = processSvf (sweep, sweepR, b).highPass;

        seedL = ParkMillerNoise::next (seedL);
        const auto noiseOutL = noise.k * processSvf (noise, noiseL, ParkMillerNoise::toSample (seedL)).bandPass;
        seedR = ParkMillerNoise::next (seedR);
        const auto noiseOutR = noise.k * processSvf (noise, noiseR, ParkMillerNoise::toSample (seedR)).bandPass;
        const auto noiseGain = envGain * t.noiseLevel * duck;
        a += noiseOutL * noiseGain;
        b += noiseOutR * noiseGain;

        if (driveOn)
        {
            a *= q;
            b *= q;
            // Skipped when the drive is tiny; the division by norm keeps the level of full-scale
            // input.
            FastTanh::tanhPair (a, b);
            a /= norm;
            b /= norm;
        }

        if (toneOn)
        {
            phase += toneStep;

            // Keeps the phase small enough that float precision does not degrade the sine.
            if (phase > twoPi)
                phase -= twoPi;

            const auto tone = std::sin (phase) * t.toneLevel * envGain * duck;
            a += tone;
            b += tone;
        }

        if (spaceOn)
        {
            // Read positions trail the write positions by the delay, wrapped into the buffer.
            auto readL = writeL - delayL;
            auto readR = writeR - delayR;

            if (readL < 0) readL += delayLength;
            if (readR < 0) readR += delayLength;

            // Each tap is low-passed by a one-pole. The lines are fed crosswise: the left line
            // gets the right damped tap and the right line the left one.
            dampR += (lineR[readR] - dampR) * 0.55f;
            dampL += (lineL[readL] - dampL) * 0.55f;

            lineL[writeL] = finiteOrZero (a + t.spaceFeedback * dampR);
            lineR[writeR] = finiteOrZero (b + t.spaceFeedback * dampL);

            if (++writeL >= delayLength) writeL = 0;
            if (++writeR >= delayLength) writeR = 0;

            const auto send = duck * t.spaceSend;
            a = finiteOrZero (a + dampL * send);
            b = finiteOrZero (b + dampR * send);
        }

        // Width gain scales only the side part of the mix.
        const auto m = (a + b) * 0.5f;
        const auto s = (a - b) * 0.5f * t.widthGain;
        a = m + s;
        b = m - s;

        // DC blocker y = R·y1 + x − x1. A non-finite output resets its state to zero instead of
        // keeping it.
        auto yL = t.dcCoefficient * dcL.y1 + (a - dcL.x1);

        if (std::isfinite (yL)) { dcL = { a, yL }; }
        else                    { dcL = {};  yL = 0.0f; }

        auto yR = t.dcCoefficient * dcR.y1 + (b - dcR.x1);

        if (std::isfinite (yR)) { dcR = { b, yR }; }
        else                    { dcR = {};  yR = 0.0f; }

        // The add terms skip the processing chain but still take the wet gain; the dry input uses
        // the crossfade's dry gain.
        left[i] = (yL + addL) * wet + inL * t.dryGain;

        if (right != nullptr)
            right[i] = (yR + addR) * wet + inR * t.dryGain;
    }

    // Writes the locals back so the next sub-block continues from here.
    smoothedAmount = smoothed;
    activity = act;
    inputEnvelope = envelope;
    lowBandEnvelope = lowEnv;
    midBandEnvelope = midEnv;
    highBandEnvelope = highEnv;
    transientFollower = follower;
    transientLevel = transient;
    tonePhase = phase;

    sweepStates = { sweepL, sweepR };
    noiseStates = { noiseL, noiseR };
    lowCrossoverStates = { lowL, lowR };
    highCrossoverStates = { highL, highR };
    dcStates = { dcL, dcR };
    noiseSeeds = { seedL, seedR };

    delay.writeLeft = writeL;
    delay.writeRight = writeR;
    delay.dampLeft = dampL;
    delay.dampRight = dampR;
}

void ReferenceLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channelCount = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (channelCount <= 0 || numSamples <= 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();

    // The fast path needs gain already at unity and every sample finite and within the ceiling;
    // then the buffer is left untouched.
    const auto needsNoLimiting = [&]
    {
        if (! (gain >= 0.999999f))
            return false;

        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < channelCount; ++ch)
                if (! std::isfinite (channels[ch][i]) || std::abs (channels[ch][i]) > ceiling)
                    return false;

        return true;
    };

    if (needsNoLimiting())
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        auto framePeak = 0.0f;

        for (int ch = 0; ch < channelCount; ++ch)
        {
            auto& x = channels[ch][i];

            if (! std::isfinite (x))
                x = 0.0f;

            framePeak = std::max (framePeak, std::abs (x));
        }

        auto current = gain;

        // A stored gain that is not finite restarts the frame from unity.
        if (! std::isfinite (framePeak) || ! std::isfinite (gain))
        {
            framePeak = ceiling;
            current = 1.0f;
        }

        // For example, a peak of 1.5 against a ceiling of 0.966 gives a target of about 0.644.
        auto target = framePeak > ceiling ? ceiling / framePeak : 1.0f;

        if (! std::isfinite (target))
            target = 0.0f;

        // Attack is instant: gain drops straight to the target.
        if (current > target)
        {
            gain = target;
        }
        else
        {
            // Release is a one-pole toward the target. When the step is too small to change the
            // float, gain snaps to the target so it cannot stall below it.
            const auto released = current + (target - current) * releaseCoeff;

            if (! std::isfinite (released))
                gain = 1.0f;
            else if (juce::exactlyEqual (released, current))
                gain = target;
            else
                gain = released;
        }

        for (int ch = 0; ch < channelCount; ++ch)
        {
            auto y = gain * channels[ch][i];

            if (! std::isfinite (y))
                y = 0.0f;

            // The final clamp holds the ceiling even where the gain just released above the
            // frame's target.
            channels[ch][i] = juce::jlimit (-ceiling, ceiling, y);
        }
    }
}
