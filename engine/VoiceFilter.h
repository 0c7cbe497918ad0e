#pragma once

#include "engine/Controls.h"
#include "engine/Svf.h"
#include "model/Choices.h"
#include "model/SampData.h"

#include <algorithm>
#include <cmath>

namespace smp
{

// What a voice's filter does this control step, from its layer, the global tone and
// resonance controls, the filter envelope and the modulation rows.
struct VoiceFilterInput
{
    float envLevel = 0.0f;    // filter envelope level
    float pitchNote = 60.0f;  // note the pitch follows now
    float velocity = 1.0f;
    float cutoffMod = 0.0f;   // sum of the "Filter Cutoff" rows
    float resonanceMod = 0.0f;
};

inline SvfCoefs voiceFilter (const Layer& layer, const Controls& controls, const VoiceFilterInput& in, double sampleRate) noexcept
{
    const float tone = controls.tone;
    const float cm = 6.0f * in.cutoffMod;
    int type = layer.filter;
    float octaves, base;

    if (type >= filtertype::lowPass12 && type <= filtertype::notch)
    {
        octaves = 5.0f * tone + cm + 8.0f * in.envLevel * layer.fEnv + (in.pitchNote - 60.0f) * layer.keyTrack / 12.0f
                  - 4.0f * (1.0f - in.velocity) * layer.velCut;
        base = layer.cutoff;
    }
    else
    {
        // A layer without a filter is darkened only by a negative tone or cutoff modulation.
        octaves = std::min (cm + 8.0f * tone, 0.0f);

        if (! (octaves < -0.01f))
            return {};

        type = filtertype::lowPass12;
        base = 20000.0f;
    }

    const float corner = svfCorner (base * std::exp2 (octaves), sampleRate);

    float res = layer.res + in.resonanceMod + 0.6f * controls.reso;
    res = res > 0.0f ? std::min (res, 0.98f) : 0.0f;

    const bool fourPole = type == filtertype::lowPass24 || type == filtertype::highPass24;

    if (fourPole)
        res *= 0.8f;

    const SvfResponse response = type <= filtertype::lowPass24    ? SvfResponse::lowPass
                               : type <= filtertype::highPass24   ? SvfResponse::highPass
                               : type == filtertype::bandPass     ? SvfResponse::bandPass
                                                                  : SvfResponse::notch;

    return svfCoefs (response, fourPole ? 2 : 1, corner, res, sampleRate);
}

} // namespace smp
