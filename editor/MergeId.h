#pragma once

namespace smpui
{

// Undo merge ids for continuous controls. They count up from 101 and wrap
// within 101..999 for the life of the process, so they never meet the drag
// ids (1001 upwards) that the key map and the waveform take.
int nextMergeId();

} // namespace smpui
