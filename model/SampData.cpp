#include "model/SampData.h"

#include <unordered_set>

namespace smp
{

int Instrument::missing() const
{
    // Counted by object: one placeholder shared by several zones counts once.
    std::unordered_set<const SampleData*> seen;

    for (const auto& z : zones)
        if (z.sample != nullptr && z.sample->missing)
            seen.insert (z.sample.get());

    return (int) seen.size();
}

} // namespace smp
