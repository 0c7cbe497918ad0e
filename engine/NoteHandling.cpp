#include "engine/SampEngine.h"

namespace smp
{

// Voices are not started yet: a note only marks its key as held.
void Engine::noteOn (const Instrument&, const Controls&, int, int note, float) noexcept
{
    setHeldKey (note, true);
}

void Engine::noteOff (const Instrument&, const Controls&, int, int note) noexcept
{
    setHeldKey (note, false);
}

} // namespace smp
