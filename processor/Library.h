#pragma once

// The sample library: the user's sample folders, scanned on a thread of its
// own into a sorted list of every audio and instrument file, with the user's
// favourites. Folders and favourites persist in a small text file.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace smp
{

class Library : public juce::Thread
{
public:
    struct Entry
    {
        juce::String path;          // full path of the file
        juce::String key;           // "parent folder/file name", lower case; sort and search key
        bool isInstrument = false;  // an instrument file rather than audio
    };

    static constexpr int maxEntries = 300000;
    static constexpr int stopTimeoutMs = 6000;

    // Reads the library file (a missing one gives the file's own folder as the
    // only library folder) and starts the first scan.
    explicit Library (juce::File libraryFile);
    ~Library() override;

    // Abandons a running scan and starts a new one on the folder list as it is now.
    void restart();

    // Rewrites the library file from `folders` and `favs`. Message thread.
    void save() const;

    // Adds the path to the favourites, or takes every copy of it out; saves. Message thread.
    void toggleFav (const juce::String& path);

    // Adds the "folder=" and "fav=" lines of a library file's text (as
    // smp::textFromBytes makes it) to the lists, each value trimmed, empty
    // ones and repeats left out.
    static void readLists (const juce::String& text, juce::StringArray& folders, juce::StringArray& favs);

    // Every audio and instrument file below the folders, sorted by key, at most
    // `limit` of them; none when `shouldStop` said so during the walk.
    static std::optional<std::vector<Entry>> scan (const juce::StringArray& folders, int limit,
                                                   const std::function<bool()>& shouldStop);

    std::atomic<int> generation { 0 };
    juce::File file;
    juce::StringArray folders;      // guarded by lock
    juce::StringArray favs;         // message thread only
    juce::CriticalSection lock;
    std::vector<Entry> entries;     // guarded by lock

private:
    void run() override;

    JUCE_DECLARE_NON_COPYABLE (Library)
};

} // namespace smp
