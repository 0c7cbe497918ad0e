#pragma once

// The browser's copy of the library's search keys, laid end to end in one
// block of memory. A search of a full library then reads one block in order
// instead of 300000 small strings scattered over the heap.

#include "processor/Library.h"

#include <string>
#include <vector>

namespace smpui
{

class SearchIndex
{
public:
    // True when the index was built from this very list of entries. The index
    // holds on to the first key, so a list published later never shares it.
    bool isFor (const std::vector<smp::Library::Entry>& entries) const;

    void build (const std::vector<smp::Library::Entry>& entries);

    // The indices of the entries whose key contains every token (lower case,
    // none empty), in entry order, at most `limit` of them.
    std::vector<int> find (const std::vector<juce::String>& tokens, int limit) const;

private:
    std::string keys;               // every key, each ended by a zero byte
    std::vector<size_t> starts;     // where each entry's key begins in `keys`
    juce::String firstKey;
};

} // namespace smpui
