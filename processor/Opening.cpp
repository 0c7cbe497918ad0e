/*
 * Builds a new instrument from a folder, an instrument file or a single audio file, then puts it
 * in place of the current one. Each kind of input fills a local instrument or returns an error
 * text, so a failed load leaves the parameters, solo mask and selection alone. An empty string
 * means success.
 */
#include "processor/SampProcessor.h"

#include "model/AutoMap.h"
#include "model/DecentImport.h"
#include "model/FileKinds.h"
#include "model/ImportText.h"
#include "model/InstrumentFile.h"
#include "model/SfzImport.h"
#include "model/XmlGuard.h"

juce::String SampleQuarnProcessor::openFile (const juce::File& file)
{
    const auto name = file.getFileName();
    const smp::SampleLoader load = [this] (const juce::String& path) { return sample (path); };
    smp::Instrument opened;
    std::unique_ptr<juce::XmlElement> ownDocument;

    // Tested first, so a folder whose name ends in .sfz is still opened as a folder.
    if (file.isDirectory())
    {
        opened.name = name;
        const auto samples = loadAll (expand ({ file.getFullPathName() }), nullptr);

        if (smp::autoMap (opened, 0, samples, -1) < 0)
            return "No audio files in " + name;
    }
    else if (smp::isOwnInstrumentFile (file))
    {
        // Held whole in memory like the other instrument texts, so just as big at most.
        juce::String text, error;

        if (! smp::readImportText (file, text, error))
            return error;

        // Declared outside this branch because its Controls are read after the parameters are
        // reset, and because a non-null document later marks the sampler's own format.
        ownDocument = smp::parseXmlText (text);

        if (ownDocument == nullptr || ! smp::fromXml (*ownDocument, opened, load, file.getParentDirectory()))
            return name + " is not a Morvin Sampler instrument";
    }
    else if (file.hasFileExtension ("sfz"))
    {
        juce::String error;

        if (! smp::importSfz (file, opened, load, error))
            return error;
    }
    else if (file.hasFileExtension ("dspreset"))
    {
        juce::String error;

        if (! smp::importDecent (file, opened, load, error))
            return error;
    }
    else if (smp::isAudioFile (file))
    {
        const auto s = sample (file.getFullPathName());

        if (s->missing || smp::autoMap (opened, 0, { s }, -1) < 0)
            return "Can't read " + name;

        opened.name = s->name;
    }
    else
    {
        return "Morvin Sampler can't open " + name;
    }

    // A new instrument starts from the default settings, or from its own file's.
    for (auto* param : getParameters())
        param->setValueNotifyingHost (param->getDefaultValue());

    soloMask.store (0);

    if (ownDocument != nullptr)
        for (auto* child : ownDocument->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("Controls"))
            {
                // Has to follow the reset to defaults, which would otherwise wipe these values.
                // Only the first Controls element counts.
                applyControls (child);
                break;
            }

    commit (std::make_shared<const smp::Instrument> (std::move (opened)), 0);
    // Only the sampler's own format is remembered as the current file; after an import or a folder
    // the path is empty.
    currentFile = ownDocument != nullptr ? file.getFullPathName() : juce::String();
    currentLayer = 0;
    selection.clear();
    return {};
}
