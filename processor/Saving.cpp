#include "processor/SampProcessor.h"

#include "model/InstrumentFile.h"
#include "model/PathText.h"
#include "processor/AudioChunks.h"

#include <set>

namespace
{
    // The sample's own file when it still exists.
    juce::File sourceOf (const smp::SampleData& s)
    {
        if (! smp::isFullPathText (s.path))
            return {};

        const juce::File f (s.path);
        return f.existsAsFile() ? f : juce::File();
    }

    // The framework's copy and its writers say they are done even when the
    // disk took only part of what they wrote (a full disk): a copy is moved
    // into place only when the whole of it is there.
    bool copyThroughTemporary (const juce::File& source, const juce::File& target)
    {
        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        return source.copyFileTo (temp.getFile()) && temp.getFile().getSize() == source.getSize()
               && temp.overwriteTargetFileWithTemporary();
    }

    bool holdsAllFrames (const juce::File& wavFile, juce::int64 dataBytes)
    {
        juce::FileInputStream in (wavFile);

        if (! in.openedOk())
            return false;

        const auto check = smp::checkChunks (in, smp::AudioContainer::wav);
        return check.sound && check.dataStart >= 0 && in.getTotalLength() >= check.dataStart + dataBytes;
    }

    bool writeWavThroughTemporary (const smp::SampleData& s, const juce::File& target)
    {
        if (s.channels() < 1)
            return false;

        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 16384);

            if (! stream->openedOk())
                return false;

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), s.sampleRate,
                                     juce::AudioChannelSet::canonicalChannelSet (s.channels()), 24, {}, 0));

            if (writer == nullptr)
                return false;

            stream.release();   // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (s.buffer, 0, s.frames()))
                return false;
        }

        return holdsAllFrames (temp.getFile(), (juce::int64) s.frames() * s.channels() * 3)
               && temp.overwriteTargetFileWithTemporary();
    }
}

bool SampleQuarnProcessor::saveInstrument (const juce::File& target, bool withSamples)
{
    // Moving the written file into place would first delete an empty folder
    // of that name.
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto snapshot = current;
    juce::StringPairArray renames (false);

    if (withSamples)
        renames = collectSamples (*snapshot, target);

    auto xml = smp::toXml (*snapshot, target, withSamples ? &renames : nullptr);
    xml->addChildElement (controlsXml().release());

    // Written to a temporary file beside the target, then moved over it.
    if (! xml->writeTo (target, {}))
        return false;

    currentFile = target.getFullPathName();
    return true;
}

juce::StringPairArray SampleQuarnProcessor::collectSamples (const smp::Instrument& instrument, const juce::File& target)
{
    // Keys are exact: on this file system Kick.wav and kick.wav are two files.
    juce::StringPairArray renames (false);
    const auto folder = target.getSiblingFile (target.getFileNameWithoutExtension() + " Samples");
    folder.createDirectory();

    // Every file a zone reads stays untouched, and one that already lies in the
    // folder keeps its name: a copy of another sample may never take it.
    std::set<juce::String> taken;    // lower-case names chosen in the folder
    std::set<juce::String> sources;  // full paths some zone reads

    for (const auto& z : instrument.zones)
    {
        if (z.sample == nullptr || z.sample->missing)
            continue;

        const auto source = sourceOf (*z.sample);

        if (source == juce::File())
            continue;

        sources.insert (source.getFullPathName());

        if (source.getParentDirectory() == folder)
            taken.insert (source.getFileName().toLowerCase());
    }

    for (const auto& z : instrument.zones)
    {
        if (z.sample == nullptr || z.sample->missing || renames.containsKey (z.sample->path))
            continue;

        const auto& s = *z.sample;
        const auto source = sourceOf (s);

        if (source != juce::File() && source.getParentDirectory() == folder)
        {
            // Already in place, for instance after reopening a file saved with its samples.
            renames.set (s.path, source.getFullPathName());
            continue;
        }

        const auto extension = source != juce::File() ? source.getFileExtension() : juce::String (".wav");
        auto base = juce::File::createLegalFileName (s.name);

        if (base.isEmpty())
            base = "Sample";

        auto name = base + extension;

        for (int n = 2; taken.count (name.toLowerCase()) > 0
                        || sources.count (folder.getChildFile (name).getFullPathName()) > 0; ++n)
            name = base + " " + juce::String (n) + extension;

        taken.insert (name.toLowerCase());
        const auto copy = folder.getChildFile (name);

        bool done = false;

        if (source != juce::File())
            done = (copy.existsAsFile() && copy.hasIdenticalContentTo (source)) || copyThroughTemporary (source, copy);
        else
            done = writeWavThroughTemporary (s, copy);

        if (done)
            renames.set (s.path, copy.getFullPathName());
    }

    return renames;
}
