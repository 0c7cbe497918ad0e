#pragma once

// The zones a selection names in an instrument: each valid index once, in
// selection order. A repeated index must not get an edit, or a count, twice.

#include "model/SampData.h"

#include <algorithm>
#include <vector>

namespace smpui
{

inline std::vector<int> selectedZones (const std::vector<int>& selection, const smp::Instrument& instrument)
{
    std::vector<int> out;

    for (int i : selection)
        if (i >= 0 && i < (int) instrument.zones.size() && std::find (out.begin(), out.end(), i) == out.end())
            out.push_back (i);

    return out;
}

} // namespace smpui
