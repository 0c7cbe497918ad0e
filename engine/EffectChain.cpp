#include "engine/SampEngine.h"

namespace smp
{

void Engine::runEffects (const Instrument&, const Controls&, float*, float*, int) noexcept
{
}

} // namespace smp
