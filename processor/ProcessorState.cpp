#include "processor/SampProcessor.h"

#include "model/OutsideText.h"
#include "model/InstrumentFile.h"
#include "model/NumberText.h"
#include "model/PathText.h"
#include "model/XmlGuard.h"

#include <cmath>
#include <cstring>
#include <utility>

// The host parameters' "Controls" element and the host state block: the
// current instrument, the current layer, the open file and every parameter.

namespace
{
    constexpr const char* stateTag = "SAMPLEQUARNSTATE";
    constexpr const char* controlsTag = "Controls";
    constexpr juce::uint32 stateMagic = 0x21324356;   // "VC2!", the framework's XML state block

    // A value that is not a finite number is ignored: it must never reach the engine.
    void setInUnits (juce::RangedAudioParameter& param, double value)
    {
        if (! std::isfinite (value))
            return;

        const auto& range = param.getNormalisableRange();
        const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, value);
        param.setValueNotifyingHost (param.convertTo0to1 (clamped));
    }

    // The XML text of a state block, read as the framework's own reader does
    // but without reading past the block's end, and refusing text that is not
    // valid UTF-8 or not tame enough to parse.
    std::unique_ptr<juce::XmlElement> stateXml (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
            return {};

        const auto stored = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (stored <= 0)
            return {};

        const int length = juce::jmin (sizeInBytes - 8, stored);
        const auto* text = static_cast<const char*> (data) + 8;

        if (! juce::CharPointer_UTF8::isValidString (text, length))
            return {};

        // A copy with a terminator, so that no decoding step can run off the
        // block. Read by length: the framework's copy of a terminated text
        // sizes the new string by decoding but copies the bytes, so an overlong
        // sequence (valid by the framework's check) writes past the new string.
        juce::HeapBlock<char> copy ((size_t) length + 4, true);
        std::memcpy (copy.get(), text, (size_t) length);

        return smp::parseXmlText (smp::canonicalText (juce::String::fromUTF8 (copy.get(), (int) std::strlen (copy.get()))));
    }

    const juce::XmlElement* firstChild (const juce::XmlElement& parent, const char* tag)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }
}

//==============================================================================
void SampleQuarnProcessor::setValue (const juce::String& id, float value)
{
    if (auto* param = apvts.getParameter (id))
        setInUnits (*param, (double) value);
}

std::unique_ptr<juce::XmlElement> SampleQuarnProcessor::controlsXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (controlsTag);

    for (auto* p : getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            xml->setAttribute (param->getParameterID(), (double) param->convertFrom0to1 (param->getValue()));

    return xml;
}

void SampleQuarnProcessor::applyControls (const juce::XmlElement* controls)
{
    if (controls == nullptr)
        return;

    for (int i = 0; i < controls->getNumAttributes(); ++i)
        if (auto* param = apvts.getParameter (controls->getAttributeName (i)))
            setInUnits (*param, smp::numberFromText (controls->getAttributeValue (i)));
}

//==============================================================================
// Hosts save and restore from any thread, also while the message thread
// edits. A save takes the snapshot, layer and file under the lock that every
// replacement holds (a restore still waiting for the message thread counts as
// done). A restore reads the block and its samples on the calling thread and
// sets the parameters there; the instrument, its history, the layer, the file
// and the selection, which the message thread owns, it hands to the message
// thread without waiting for it.
void SampleQuarnProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    smp::InstrumentPtr snapshot;
    int layer = 0;
    juce::String file;
    {
        const std::lock_guard<std::mutex> sl (currentLock);
        const auto* waiting = pendingRestore ? &*pendingRestore : nullptr;
        snapshot = waiting != nullptr && waiting->instrument != nullptr ? waiting->instrument : current;
        layer = waiting != nullptr ? waiting->layer : currentLayer.load();
        file = waiting != nullptr ? waiting->file : currentFile.get();
    }

    juce::XmlElement state (stateTag);
    state.setAttribute ("layer", layer);
    state.setAttribute ("file", file);
    state.addChildElement (smp::toXml (*snapshot, {}, nullptr).release());
    state.addChildElement (controlsXml().release());
    copyXmlToBinary (state, destData);
}

void SampleQuarnProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = stateXml (data, sizeInBytes);

    if (state == nullptr || ! state->getTagName().equalsIgnoreCase (stateTag))
        return;

    // An instrument that is missing or unreadable leaves the instrument and its history alone.
    smp::RestoredState restored;

    if (auto* element = firstChild (*state, "SampleQuarn"))
    {
        smp::Instrument instrument;

        if (smp::fromXml (*element, instrument, [this] (const juce::String& path) { return sample (path); }, {}))
            restored.instrument = std::make_shared<const smp::Instrument> (std::move (instrument));
    }

    applyControls (firstChild (*state, controlsTag));

    restored.layer = juce::jlimit (0, 7, smp::intFromText (state->getStringAttribute ("layer")));

    // Only a full path: "~name/..." for a user that does not exist stays relative.
    const auto file = state->getStringAttribute ("file");
    const auto full = smp::isFullPathText (file) ? juce::File (file).getFullPathName() : juce::String();
    restored.file = full.startsWithChar ('/') ? full : juce::String();

    const auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->currentThreadHasLockedMessageManager())
    {
        restore (std::move (restored));
        return;
    }

    {
        const std::lock_guard<std::mutex> sl (currentLock);
        pendingRestore = std::move (restored);   // a newer restore replaces one still waiting
    }

    // A message loop that has ended runs nothing of this processor's any more.
    if (! juce::MessageManager::callAsync ([target = self] { if (auto* p = target.get()) p->restore (std::nullopt); }))
        restore (std::nullopt);
}

// Message thread: installs `given`, or else the state a host restored on
// another thread. The newest restore wins: one made here drops any still
// waiting, whose hand-off then finds nothing.
void SampleQuarnProcessor::restore (std::optional<smp::RestoredState> given)
{
    smp::InstrumentPtr replaced;
    bool replacesInstrument = false;
    {
        const std::lock_guard<std::mutex> sl (currentLock);
        auto state = given.has_value() ? std::move (given) : std::move (pendingRestore);
        pendingRestore.reset();

        if (! state.has_value())
            return;

        if (state->instrument != nullptr)
        {
            replaced = std::exchange (current, std::move (state->instrument));
            replacesInstrument = true;
        }

        currentLayer = state->layer;
        currentFile = state->file;
    }

    if (replacesInstrument)
    {
        undoStack.clear();
        redoStack.clear();
        lastMergeId = 0;
        engine.setInstrument (current);
        revision.fetch_add (1);
    }

    selection.clear();
}
