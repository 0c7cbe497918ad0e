#include "processor/SampProcessor.h"

#include "model/InstrumentFile.h"
#include "model/NumberText.h"
#include "model/PathText.h"
#include "model/XmlGuard.h"

#include <cmath>
#include <cstring>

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

        return smp::parseXmlText (juce::String::fromUTF8 (copy.get(), (int) std::strlen (copy.get())));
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
// Hosts save from any thread, also while the message thread replaces the
// instrument: the snapshot is taken under the lock that every replacement
// holds, and the layer and the file are safe to read from anywhere.
void SampleQuarnProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto snapshot = currentSnapshot();
    juce::XmlElement state (stateTag);
    state.setAttribute ("layer", currentLayer.load());
    state.setAttribute ("file", currentFile.get());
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
    if (auto* element = firstChild (*state, "SampleQuarn"))
    {
        smp::Instrument restored;

        if (smp::fromXml (*element, restored, [this] (const juce::String& path) { return sample (path); }, {}))
        {
            setCurrent (std::make_shared<const smp::Instrument> (std::move (restored)));
            undoStack.clear();
            redoStack.clear();
            lastMergeId = 0;
            engine.setInstrument (current);
            revision.fetch_add (1);
        }
    }

    applyControls (firstChild (*state, controlsTag));

    currentLayer = juce::jlimit (0, 7, smp::intFromText (state->getStringAttribute ("layer")));
    selection.clear();

    // Only a full path: "~name/..." for a user that does not exist stays relative.
    const auto file = state->getStringAttribute ("file");
    const auto full = smp::isFullPathText (file) ? juce::File (file).getFullPathName() : juce::String();
    currentFile = full.startsWithChar ('/') ? full : juce::String();
}
