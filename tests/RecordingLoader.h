#pragma once

// A sample loader for reader tests: it makes small silent samples instead of
// reading audio, and records every path it is asked for. Samples are set up
// by file name (the last part of the path).

#include "model/SampData.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace morvin_test
{

struct RecordingLoader
{
    int frames = 1000;                                                  // of every sample made
    std::set<juce::String> refused;                                     // file names given as nothing
    std::set<juce::String> missing;                                     // file names given as placeholders
    std::map<juce::String, std::function<void (smp::SampleData&)>> setup; // per file name
    std::map<juce::String, smp::SamplePtr> fixed;                       // full paths given as these

    std::vector<juce::String> asked;

    smp::SamplePtr load (const juce::String& path)
    {
        asked.push_back (path);

        if (auto it = fixed.find (path); it != fixed.end())
            return it->second;

        const auto name = path.fromLastOccurrenceOf ("/", false, false);

        if (refused.count (name) > 0)
            return {};

        auto s = std::make_shared<smp::SampleData>();
        s->path = path;
        s->name = name.upToLastOccurrenceOf (".", false, false);

        if (missing.count (name) > 0)
        {
            s->missing = true;
            return s;
        }

        s->buffer.setSize (1, frames);
        s->buffer.clear();

        if (auto it = setup.find (name); it != setup.end())
            it->second (*s);

        return s;
    }

    smp::SampleLoader loader()
    {
        return [this] (const juce::String& path) { return load (path); };
    }
};

// Writes the text's UTF-8 bytes as they are (no line-end conversion).
inline juce::File writeBytes (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}

} // namespace morvin_test
