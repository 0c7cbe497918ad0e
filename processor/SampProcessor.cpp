/*
 * Joins the host to the sampler engine: it declares the outputs, turns parameters and tempo into
 * one set of controls per block, and has the engine render the block piece by piece. The audio
 * thread reads parameters through atomic pointers looked up once in the constructor. A timer tick
 * each second does the housekeeping outside the audio callback, including dropping unused samples
 * from the cache. The destructor parks the message thread first, then stops the timer and the
 * loader while the members they use still exist.
 */
#include "processor/SampProcessor.h"

#include "editor/LookFile.h"
#include "editor/SampEditor.h"
#include "model/FactoryInstruments.h"
#include "processor/AudioFileRead.h"
#include "processor/BlockSplitter.h"
#include "processor/LoaderJob.h"
#include "processor/Parameters.h"

#include <cmath>

namespace
{
    // Covers both a parameter that was not found (null pointer) and a stored NaN or infinity.
    float finiteOr (const std::atomic<float>* p, float fallback) noexcept
    {
        const float v = p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
        return std::isfinite (v) ? v : fallback;
    }
}

// Runs before the base class is constructed, so it must not touch the object. Only Main starts
// enabled; the host may switch on the other seven.
juce::AudioProcessor::BusesProperties SampleQuarnProcessor::makeBuses()
{
    auto buses = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);

    for (int i = 2; i <= 8; ++i)
        buses = buses.withOutput ("Out " + juce::String (i), juce::AudioChannelSet::stereo(), false);

    return buses;
}

SampleQuarnProcessor::SampleQuarnProcessor()
    : juce::AudioProcessor (makeBuses()),
      apvts (*this, nullptr, "SAMPLEQUARN", smp::params::createLayout()),
      library (userFolder().getChildFile ("Library.txt"))
{
    smp::registerReaders (formats);

    // The pointers belong to apvts and stay valid as long as it does. IDs count from 1, so index 0
    // holds "macro1".
    auto raw = [this] (const juce::String& id) { return apvts.getRawParameterValue (id); };

    for (int i = 0; i < 8; ++i) macroParam[(size_t) i] = raw ("macro" + juce::String (i + 1));
    for (int i = 0; i < 4; ++i) fxmixParam[(size_t) i] = raw ("fxmix" + juce::String (i + 1));

    for (int i = 0; i < 8; ++i)
    {
        lvolParam[(size_t) i] = raw ("lvol" + juce::String (i + 1));
        lmuteParam[(size_t) i] = raw ("lmute" + juce::String (i + 1));
    }

    volumeParam = raw ("volume");
    tuneParam = raw ("tune");
    attackParam = raw ("attack");
    releaseParam = raw ("release");
    toneParam = raw ("tone");
    resoParam = raw ("reso");

    // From here on current must never be null: saving the state dereferences the snapshot without
    // a check, and commit turns a null one away.
    current = std::make_shared<const smp::Instrument> (smp::factoryInstrument (0));

    // A provisional rate, so that the engine is prepared before the host calls prepareToPlay with
    // the real one.
    engine.prepare (48000.0);
    engine.setInstrument (current);
    startTimer (1000);
}

SampleQuarnProcessor::~SampleQuarnProcessor()
{
    // A host may destroy the processor on a thread of its own while the
    // message thread runs this processor's timer, the parameter tree's timer
    // or a loader completion: the message thread waits here until the last
    // member is gone.
    smp::MessageThreadHold::hold();
    stopTimer();
    // Reset by hand because the loader's destructor waits up to 15 s for its thread; left to
    // member order, members declared after it would already be gone.
    loader.reset();
    masterReference.clear();
}

//==============================================================================
juce::File SampleQuarnProcessor::userFolder()
{
    auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    if (music == juce::File() || ! juce::File::isAbsolutePath (music.getFullPathName()))
        music = juce::File ("~/Music");

    auto folder = music.getChildFile ("Morvin Sampler");
    folder.createDirectory();
    return folder;
}

//==============================================================================
void SampleQuarnProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate, maximumBlockSize);
}

bool SampleQuarnProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // No outputs at all gives an empty set, which fails the stereo test below.
    const auto main = layout.outputBuses.isEmpty() ? juce::AudioChannelSet() : layout.outputBuses.getReference (0);

    if (main != juce::AudioChannelSet::stereo())
        return false;

    for (int i = 1; i < layout.outputBuses.size(); ++i)
    {
        const auto& set = layout.outputBuses.getReference (i);

        if (! set.isDisabled() && set != juce::AudioChannelSet::stereo())
            return false;
    }

    return true;
}

// Call it only from processBlock, since the host's play head is valid only there.
smp::Controls SampleQuarnProcessor::makeControls() const noexcept
{
    // A value that is not finite acts as the parameter's default.
    smp::Controls c;

    for (size_t i = 0; i < 8; ++i)
    {
        c.macros[i] = finiteOr (macroParam[i], 0.0f);
        // The fallback is in dB, so 0 means a gain of 1, not silence; silence starts at -59.9 dB.
        c.layerGain[i] = smp::params::dbToGain (finiteOr (lvolParam[i], 0.0f));
        c.layerMute[i] = finiteOr (lmuteParam[i], 0.0f) > 0.5f;
    }

    for (size_t i = 0; i < 4; ++i)
        c.fxAmount[i] = finiteOr (fxmixParam[i], 0.3f);

    c.masterGain = smp::params::dbToGain (finiteOr (volumeParam, 0.0f));
    c.tune = finiteOr (tuneParam, 0.0f);
    c.attack = finiteOr (attackParam, 0.0f);
    c.release = finiteOr (releaseParam, 0.0f);
    c.tone = finiteOr (toneParam, 0.0f);
    c.reso = finiteOr (resoParam, 0.0f);
    c.soloMask = soloMask.load (std::memory_order_relaxed);
    // Stays at 120 unless the host supplies a play head, a position and a finite tempo; a tempo of
    // 500 is limited to 400.
    c.bpm = 120.0;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm))
                    c.bpm = juce::jlimit (20.0, 400.0, *bpm);

    return c;
}

void SampleQuarnProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    std::array<float*, smp::Engine::maxBuses> left {}, right {};
    const int busCount = juce::jmin (getBusCount (false), smp::Engine::maxBuses);

    for (int b = 0; b < busCount; ++b)
    {
        const auto* bus = getBus (false, b);

        if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() < 1)
            continue;

        // The slot is the bus number, not the channel position: with only Main and Out 3 enabled,
        // Out 3 fills slot 2 from buffer channels 2 and 3. Disabled buses keep null pointers.
        auto part = getBusBuffer (buffer, false, b);

        if (part.getNumChannels() >= 2)
        {
            left[(size_t) b] = part.getWritePointer (0);
            right[(size_t) b] = part.getWritePointer (1);
        }
    }

    if (left[0] == nullptr)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    // Read once, so every piece of the block plays with the same settings.
    const auto controls = makeControls();

    smp::forEachPiece (buffer.getNumSamples(), midi, smp::Engine::maxBlock,
                       [&] (int offset, int length, const smp::MidiPiece& pieceMidi)
                       {
                           std::array<float*, smp::Engine::maxBuses> l {}, r {};

                           for (size_t b = 0; b < l.size(); ++b)
                           {
                               if (left[b] != nullptr)
                               {
                                   // Event times are relative to the piece, so the audio pointers
                                   // must move with it: the second piece starts maxBlock samples
                                   // in. Null stays null, as an offset would make a disabled bus
                                   // look present.
                                   l[b] = left[b] + offset;
                                   r[b] = right[b] + offset;
                               }
                           }

                           engine.process (l.data(), r.data(), busCount, length, pieceMidi, controls);
                       });

    // Cleared only now, because the pieces are views of this buffer; it also serves as MIDI
    // output, so the played notes are not passed on.
    midi.clear();
}

//==============================================================================
void SampleQuarnProcessor::timerCallback()
{
    engine.reclaim();
    purgeCache();
}

void SampleQuarnProcessor::purgeCache()
{
    const juce::ScopedLock sl (cacheLock);

    for (auto it = sampleCache.begin(); it != sampleCache.end();)
    {
        // A count of one is the cache's own reference, so nobody else uses the sample. Erasing
        // returns the next iterator, hence no increment in that branch.
        if (it->second.sample.use_count() <= 1)
            it = sampleCache.erase (it);
        else
            ++it;
    }
}

//==============================================================================
juce::AudioProcessorEditor* SampleQuarnProcessor::createEditor()
{
    // Read afresh at each opening, and before the editor is built on this processor.
    dark = smpui::lookFile::readDark();
    return new SampleQuarnEditor (*this);
}
