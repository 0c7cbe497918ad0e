#pragma once

namespace smp
{

// Where a new Stretch grain starts so that it lines up with the grain it takes over from.
// Searches within 480 frames of the play position for the window of 384 frames (left channel)
// that correlates best, normalised by its energy, with what the newest grain reads next: every
// fourth shift over every second frame first, then the seven shifts around the best one over
// every frame. The result keeps the newest grain's sub-frame phase. Without a search (too close
// to the play range's edges, or the grains already together) it is the play position itself.
double alignGrain (const float* left, int start, int end, double playPos, double newestGrainPos) noexcept;

} // namespace smp
