#pragma once

/** The values the per-sample chain uses for one 32-sample sub-block. The defaults are the
    values at rest: a transparent chain with the dry signal at full gain.
*/
struct EngineTargets
{
    float sweepCutoffHz   = 20.0f;
    float sweepQ          = 0.707f;
    float noiseCentreHz   = 240.0f;
    float noiseQ          = 1.5f;
    float noiseLevel      = 0.0f;
    float drive           = 0.0f;
    float spaceSend       = 0.0f;
    float spaceFeedback   = 0.0f;
    float widthGain       = 1.0f;
    float toneLevel       = 0.0f;
    float toneFrequencyHz = 110.0f;
    float dryGain         = 1.0f;
    float wetGain         = 0.0f;
    float outputGain      = 1.0f;
    float dcCoefficient   = 0.999f;
};
