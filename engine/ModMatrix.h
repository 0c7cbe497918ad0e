#pragma once

#include "model/Choices.h"
#include "model/SampData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace smp
{

using ModSources = std::array<float, modsrc::count>;

// What the sixteen rows add up to for one voice and one control step.
struct ModSums
{
    std::array<float, moddst::count> add {};   // additive destinations
    float volume = 1.0f;                       // product of the volume rows
};

inline bool isBipolarSource (int src) noexcept
{
    return src == modsrc::lfo1 || src == modsrc::lfo2 || src == modsrc::key || src == modsrc::random;
}

// Sums the rows for a voice on `layer`. Volume rows multiply: a positive amount lets the source
// open the volume from 1 - a up to 1, a negative one close it from 1 down to 1 + a; a bipolar
// source is first mapped to 0..1. Layer-volume rows act only on their own layer. A row whose
// amount is not a finite number is skipped, so it can never reach a pitch or a position.
inline ModSums sumModRows (const std::array<Mod, Instrument::numMods>& rows, const ModSources& sources, int layer) noexcept
{
    ModSums sums;

    for (const auto& row : rows)
    {
        const int src = row.src, dst = row.dst;
        const float a = row.amt;

        if (src <= modsrc::none || src >= modsrc::count || dst <= moddst::none || dst >= moddst::count || a == 0.0f
            || ! std::isfinite (a))
            continue;

        float x = sources[(size_t) src];

        if (dst == moddst::volume || dst >= moddst::layerVolumeA)
        {
            if (dst >= moddst::layerVolumeA && dst - moddst::layerVolumeA != layer)
                continue;

            if (isBipolarSource (src))
                x = x * 0.5f + 0.5f;

            sums.volume *= a >= 0.0f ? x * a + 1.0f - a : x * a + 1.0f;
        }
        else
        {
            sums.add[(size_t) dst] += x * a;
        }
    }

    return sums;
}

// The note-on start offset (0..0.98 of the play range) from the rows aimed at "Sample Start".
// The sources are those known at note-on; the LFOs and the modulation envelope count as 0.
// The limit is a double: as a float 0.98 lands a fifth of a frame late on a ten-million-frame range.
inline double startOffset (const std::array<Mod, Instrument::numMods>& rows, const ModSources& noteOnSources) noexcept
{
    float sum = 0.0f;

    for (const auto& row : rows)
        if (row.dst == moddst::sampleStart && row.amt != 0.0f && std::isfinite (row.amt)
            && row.src > modsrc::none && row.src < modsrc::count)
            sum += noteOnSources[(size_t) row.src] * row.amt;

    return sum > 0.0f ? std::min ((double) sum, 0.98) : 0.0;
}

} // namespace smp
