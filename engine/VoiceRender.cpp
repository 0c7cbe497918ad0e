#include "engine/SampEngine.h"

namespace smp
{

void Engine::renderVoice (Voice& voice, const Instrument&, const Controls&, float*, float*, int) noexcept
{
    // Playback arrives with the voice code; until then a voice ends at once.
    voice.active = false;
    voice.sample.reset();
}

} // namespace smp
