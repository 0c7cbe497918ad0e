/*
 * Finds the entries whose key holds all the search tokens by scanning one string in which the keys
 * lie end to end. build has to run before find, and again when isFor says the list is another one.
 * find looks for the longest token through the whole block, maps a hit back to its entry through
 * starts, and checks the other tokens inside that key.
 */
#include "editor/SearchIndex.h"

#include <algorithm>
#include <cstring>

namespace smpui
{

namespace
{
    const char* findIn (const char* from, const char* to, const std::string& token)
    {
        if (token.empty())
            return from;
        return static_cast<const char*> (memmem (from, (size_t) (to - from), token.data(), token.size()));
    }
}

bool SearchIndex::isFor (const std::vector<smp::Library::Entry>& entries) const
{
    if (entries.size() != starts.size())
        return false;

    return entries.empty() || entries.front().key.getCharPointer().getAddress() == firstKey.getCharPointer().getAddress();
}

void SearchIndex::build (const std::vector<smp::Library::Entry>& entries)
{
    keys.clear();
    starts.clear();
    starts.reserve (entries.size());

    keys.reserve (entries.size() * 48);   // about a key's length: one pass over the scattered keys

    for (const auto& e : entries)
    {
        starts.push_back (keys.size());
        keys.append (e.key.toRawUTF8());
        // The zero keeps a match from running on into the next key. Keys ab and cde get starts 0
        // and 3.
        keys.push_back ('\0');
    }

    firstKey = entries.empty() ? juce::String() : entries.front().key;
}

std::vector<int> SearchIndex::find (const std::vector<juce::String>& tokens, int limit) const
{
    std::vector<int> hits;
    const int count = (int) starts.size();

    if (tokens.empty())
    {
        for (int i = 0; i < std::min (count, limit); ++i)
            hits.push_back (i);
        return hits;
    }

    // Both sides are lower case, so their UTF-8 bytes match exactly where the
    // characters do. The longest token is the rarest: it picks the candidates.
    std::vector<std::string> words;
    for (const auto& t : tokens)
        words.emplace_back (t.toRawUTF8());
    std::stable_sort (words.begin(), words.end(), [] (const auto& a, const auto& b) { return a.size() > b.size(); });

    const char* const base = keys.data();
    const char* const end = base + keys.size();
    const char* from = base;
    auto line = starts.begin();

    while ((int) hits.size() < limit && from < end)
    {
        const char* hit = findIn (from, end, words[0]);
        if (hit == nullptr)
            break;

        // The hit belongs to the last key that starts at or before it: with starts 0 and 3, a hit
        // at 4 gives entry 1. Hits only move forward, so the search resumes at the current line.
        line = std::upper_bound (line, starts.end(), (size_t) (hit - base)) - 1;
        const char* lineStart = base + *line;
        const char* lineEnd = line + 1 != starts.end() ? base + *(line + 1) - 1 : end - 1;

        bool all = true;
        for (size_t w = 1; w < words.size() && all; ++w)
            all = findIn (lineStart, lineEnd, words[w]) != nullptr;

        if (all)
            hits.push_back ((int) (line - starts.begin()));

        // Skipping the rest of the key lists an entry once, however often the word occurs in it.
        from = lineEnd + 1;
    }

    return hits;
}

} // namespace smpui
