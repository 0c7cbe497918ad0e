#pragma once

// What the fuzz targets share: the framework started once, with a home
// folder of its own so that no user's library or settings are read; a
// scratch folder for inputs that are read as files; and a sample loader that
// never touches the disk.

#include "model/SampData.h"
#include "processor/SampleRead.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace morvin_fuzz
{

inline juce::File scratch()
{
    // Never freed, so that the clean-up at exit still finds it.
    static const juce::File* folder = []
    {
        auto* f = new juce::File (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("morvin-fuzz-" + juce::String ((int) getpid())));
        f->createDirectory();
        std::atexit ([] { folder->deleteRecursively(); });
        return f;
    }();

    return *folder;
}

// Called from LLVMFuzzerInitialize, before anything else.
inline void start()
{
    const auto home = scratch().getChildFile ("home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    // Never ended: the targets run until the process exits.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    (void) framework;
}

// The input as the file `name` in the scratch folder.
inline juce::File writeInput (const std::uint8_t* data, size_t size, const juce::String& name)
{
    const auto file = scratch().getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}

// Gives a small stereo sample with a loop for most paths, a placeholder for
// some and nothing for others, as the real loader's callers may meet them.
inline smp::SamplePtr stubSample (const juce::String& path)
{
    static const smp::SamplePtr sample = []
    {
        auto s = std::make_shared<smp::SampleData>();
        s->buffer.setSize (2, 3000);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 3000; ++i)
                s->buffer.setSample (c, i, (float) ((i * (c + 3)) % 200) / 200.0f - 0.5f);

        s->sampleRate = 44100.0;
        s->rootNote = 60;
        s->loopStart = 500;
        s->loopEnd = 2500;
        s->name = "stub";
        s->path = "/stub.wav";
        s->missing = false;
        return smp::SamplePtr (s);
    }();

    const auto hash = (juce::uint32) path.hashCode();

    if (hash % 7 == 0)
        return {};

    if (hash % 5 == 0)
        return smp::placeholderSample (path);

    return sample;
}

} // namespace morvin_fuzz
