#include "processor/SampProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// The hostile files kept in data/bad-inputs, each through the entry point a
// user or host reaches it by.

namespace
{
    const juce::File badInputs = juce::File (MORVIN_TEST_DATA).getChildFile ("bad-inputs");

    // Ends the whole run when a case does not come back, so that a reader
    // that hangs fails the suite at once instead of stalling it. The limit
    // lies far above the milliseconds these cases take, sanitizers or not.
    class Watchdog
    {
    public:
        Watchdog (const juce::String& what, int seconds)
            : watcher ([this, name = what.toStdString(), seconds]
              {
                  std::unique_lock<std::mutex> lock (mutex);

                  if (! woken.wait_for (lock, std::chrono::seconds (seconds), [this] { return done; }))
                  {
                      std::fprintf (stderr, "%s did not come back within %d s\n", name.c_str(), seconds);
                      std::fflush (stderr);
                      std::_Exit (1);
                  }
              })
        {
        }

        ~Watchdog()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                done = true;
            }

            woken.notify_all();
            watcher.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable woken;
        bool done = false;
        std::thread watcher;
    };

    // A state block as the framework writes one: magic, text size, UTF-8 text, terminator.
    juce::MemoryBlock stateBlock (const juce::String& xml)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
        out.flush();
        return block;
    }

    enum class Entry { openFile, stateBlock, stateText, sample, libraryFile };

    struct Case
    {
        const char* file;
        Entry entry;
        const char* message;   // what openFile gives, or how a library file's first folder begins (none:
                               // no folder, so the library file's own); the others give a placeholder or change nothing
    };

    const Case cases[] {
        { "preset-pi-hang.dspreset", Entry::openFile, "preset-pi-hang.dspreset is not a Decent Sampler preset" },
        { "instrument-pi-hang.morvinsampler", Entry::openFile,
          "instrument-pi-hang.morvinsampler is not a Morvin Sampler instrument" },
        { "instrument-long-exponent.morvinsampler", Entry::openFile, "" },   // 0 with any exponent is 0: it opens
        { "state-pi-hang.bin", Entry::stateBlock, nullptr },
        { "state-pi-hang.xml", Entry::stateText, nullptr },
        { "state-overlong-utf8.bin", Entry::stateBlock, nullptr },
        { "smpl-claims-1GB.wav", Entry::sample, nullptr },
        { "smpl-claims-3GB.wav", Entry::sample, nullptr },
        { "bad-channel-mask.wav", Entry::sample, nullptr },
        { "bad-intensity-stereo.mp3", Entry::sample, nullptr },
        { "chunk-size-overflow.w64", Entry::sample, nullptr },
        { "mark-claims-65535.aiff", Entry::sample, nullptr },
        { "comt-claims-65535.aiff", Entry::sample, nullptr },
        { "mark-comt-100-chunks.aiff", Entry::sample, nullptr },
        { "library-overlong-utf8.txt", Entry::libraryFile, "/home" },
        { "library-bom-only.txt", Entry::libraryFile, nullptr },
    };
}

TEST (BadInputs, EachGivesItsMessageOrAPlaceholderAndChangesNothingElse)
{
    SampleQuarnProcessor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = badInputs.getChildFile (c.file);
        ASSERT_TRUE (file.existsAsFile());

        const auto before = p.current;
        const auto revision = p.revision.load();
        const Watchdog watchdog (c.file, 10);

        switch (c.entry)
        {
            case Entry::openFile:
            {
                EXPECT_EQ (p.openFile (file), c.message);

                if (juce::String (c.message).isNotEmpty())
                {
                    EXPECT_EQ (p.current, before);
                    EXPECT_EQ (p.revision.load(), revision);
                }
                else
                {
                    EXPECT_NE (p.current, before);
                    EXPECT_EQ (p.current->glide, 0.0f);
                }

                break;
            }

            case Entry::stateBlock:
            case Entry::stateText:
            {
                juce::MemoryBlock block;

                if (c.entry == Entry::stateBlock)
                    ASSERT_TRUE (file.loadFileAsData (block));
                else
                    block = stateBlock (file.loadFileAsString());

                p.setStateInformation (block.getData(), (int) block.getSize());
                EXPECT_EQ (p.current, before);
                EXPECT_EQ (p.revision.load(), revision);
                break;
            }

            case Entry::sample:
            {
                const auto s = p.sample (file.getFullPathName());
                EXPECT_TRUE (s->missing);
                EXPECT_EQ (s->frames(), 0);
                EXPECT_EQ (p.current, before);
                break;
            }

            case Entry::libraryFile:
            {
                // The library reads it as its "Library.txt".
                smp::Library library (file);
                const juce::ScopedLock sl (library.lock);
                ASSERT_EQ (library.folders.size(), 1);
                EXPECT_TRUE (library.folders[0].startsWith (c.message != nullptr ? c.message
                                                                                  : badInputs.getFullPathName()));
                EXPECT_TRUE (library.favs.isEmpty());
                break;
            }
        }
    }
}

TEST (BadInputs, EveryKeptFileHasItsCase)
{
    // A file added to the folder must say here what it is to give.
    for (const auto& f : badInputs.findChildFiles (juce::File::findFiles, false))
    {
        if (f.getFileName() == "README.md")
            continue;

        const bool listed = std::any_of (std::begin (cases), std::end (cases),
                                         [&f] (const Case& c) { return f.getFileName() == c.file; });
        EXPECT_TRUE (listed) << f.getFileName();
    }
}
