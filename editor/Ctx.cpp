/*
 * Holds the state the editor's views share and refreshes it from the processor: the look and
 * instrument copy are taken at construction, and later instrument changes reach the copy only
 * through pull().
 */
#include "editor/Ctx.h"

#include "editor/Palette.h"
#include "processor/SampProcessor.h"

namespace smpui
{

Ctx::Ctx (SampleQuarnProcessor& p)
    : processor (p)
{
    setLook (p.dark);
    snapshot = p.current;
}

Ctx::~Ctx()
{
    chooser.reset();
}

void Ctx::pull()
{
    snapshot = processor.current;
    const int count = snapshot != nullptr ? (int) snapshot->zones.size() : 0;
    auto& sel = processor.selection;
    // Prunes the processor's own selection in place: with three zones, {1, 3, -1} becomes {1}, and
    // a null snapshot empties it.
    sel.erase (std::remove_if (sel.begin(), sel.end(), [count] (int i) { return i < 0 || i >= count; }), sel.end());
}

void Ctx::say (const juce::String& message)
{
    status = message;
    statusTime = juce::Time::getMillisecondCounter();
}

void Ctx::setLook (bool dark)
{
    const auto p = Palette::forLook (dark);
    bg = p.bg; panel = p.panel; control = p.control; button = p.button; line = p.line; text = p.text;
    textDim = p.textDim; accent = p.accent; accentText = p.accentText; amber = p.amber; warning = p.warning; white = p.white;
}

int Ctx::layer() const
{
    return juce::jlimit (0, 7, (int) processor.currentLayer);
}

} // namespace smpui
