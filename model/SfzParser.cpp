/*
 * Splits SFZ text into regions, each carrying the opcodes it inherits. parseSfz feeds a Parser one
 * line at a time, and the current header, the scopes and the open region persist between lines, so
 * a region may spread over several. A region is emitted when the next header arrives or when
 * finish is called, which is why finish must follow the last line. A running count of opcode
 * entries caps the result; passing the cap stops the parser and makes parseSfz return false.
 */
#include "model/SfzParser.h"

#include <map>
#include <string>
#include <string_view>

namespace smp
{

namespace
{
    using OpcodeSet = std::map<juce::String, juce::String>;

    bool isBlank (char c) noexcept { return c == ' ' || c == '\t'; }

    juce::String textOf (std::string_view bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()).trim();
    }

    // Position of `c` in line[from, to), or `to` when it is not there.
    size_t findIn (std::string_view line, char c, size_t from, size_t to) noexcept
    {
        // substr throws when from lies past the end of the line, so callers must keep from <= to
        // <= its size.
        const auto at = line.substr (from, to - from).find (c);
        return at == std::string_view::npos ? to : from + at;
    }

    class Parser
    {
    public:
        Parser (std::vector<SfzRegion>& r, juce::String& path, int& groups)
            : regions (r), defaultPath (path), groupCount (groups) {}

        void line (std::string_view text)
        {
            if (const auto comment = text.find ("//"); comment != std::string_view::npos)
                text = text.substr (0, comment);

            const size_t size = text.size();
            size_t i = 0;

            while (i < size && ! full)
            {
                const char c = text[i];

                if (isBlank (c))
                {
                    ++i;
                    continue;
                }

                if (c == '<')
                {
                    const auto close = text.find ('>', i + 1);

                    if (close == std::string_view::npos)
                        return;

                    // The open region is emitted before the header takes effect, while the scopes
                    // and the group count are still its own.
                    emitRegion();
                    header (textOf (text.substr (i + 1, close - i - 1)).toLowerCase());
                    i = close + 1;
                    continue;
                }

                const auto eq = text.find ('=', i);

                if (eq == std::string_view::npos)
                    return;

                // Stray words before a header on the same line must not swallow it.
                if (const auto lt = findIn (text, '<', i, eq); lt < eq)
                {
                    i = lt;
                    continue;
                }

                const auto name = textOf (text.substr (i, eq - i)).toLowerCase();
                const size_t valueStart = eq + 1;
                size_t valueEnd = size;

                // The value runs up to the blank before the next opcode's name,
                // so it may hold spaces itself (sample names often do).
                if (const auto next = text.find ('=', valueStart); next != std::string_view::npos)
                {
                    // In "sample=Kick Drum.wav key=36" this walks back from the second "=" to the
                    // blank before key, leaving "Kick Drum.wav". With no blank, as in "a=b=c", a
                    // gets an empty value and b gets c.
                    valueEnd = next;

                    while (valueEnd > valueStart && ! isBlank (text[valueEnd - 1]))
                        --valueEnd;
                }

                // A header also ends a value, so "key=36<region>" stores 36.
                valueEnd = findIn (text, '<', valueStart, valueEnd);
                store (name, textOf (text.substr (valueStart, valueEnd - valueStart)));
                i = valueEnd;
            }
        }

        void finish() { emitRegion(); }

        bool complete() const noexcept { return ! full; }

    private:
        // Outermost to innermost; scopeNames and the merging loop rely on this order.
        enum Scope { global, master, group, region, numScopes };

        void header (const juce::String& name)
        {
            current = name;

            // A global, master or group header clears its own scope and the outer scopes nested in
            // it, so a new master drops the old group's opcodes. The region scope is emptied in
            // emitRegion instead.
            if (name == "global")
            {
                sets[global].clear();
                sets[master].clear();
                sets[group].clear();
                outerChanged = true;
            }
            else if (name == "master")
            {
                sets[master].clear();
                sets[group].clear();
                outerChanged = true;
            }
            else if (name == "group")
            {
                sets[group].clear();
                outerChanged = true;
                ++groupCount;
            }
            else if (name == "region")
            {
                regionOpen = true;
            }
        }

        void store (const juce::String& name, const juce::String& value)
        {
            static const char* const scopeNames[numScopes] { "global", "master", "group", "region" };

            for (int s = 0; s < numScopes; ++s)
            {
                if (current == scopeNames[s])
                {
                    sets[s][name] = value;
                    // Region opcodes leave the merged outer set valid, so successive regions under
                    // one group share a single merge.
                    outerChanged = outerChanged || s != region;
                    return;
                }
            }

            // The last default_path in the text wins, even for regions above it, since regions do
            // not record the path.
            if (current == "control" && name == "default_path")
                defaultPath = value;
        }

        void emitRegion()
        {
            if (! regionOpen || full)
                return;

            regionOpen = false;

            if (outerChanged)
            {
                // Names are lower-cased already, so exact keys are built first:
                // that spares the framework lower-casing every key again.
                OpcodeSet merged = sets[global];

                // Later scopes overwrite earlier ones, so group beats master and master beats
                // global.
                for (int s = master; s <= group; ++s)
                    for (const auto& [name, value] : sets[s])
                        merged[name] = value;

                outer = juce::StringPairArray (false);
                outer.addMap (merged);
                outerChanged = false;
            }

            SfzRegion r;
            r.opcodes = outer;

            // A few region opcodes are cheaper to set one by one than to index
            // the whole merged set for them.
            if (sets[region].size() <= 16)
                for (const auto& [name, value] : sets[region])
                    r.opcodes.set (name, value);
            else
                r.opcodes.addMap (sets[region]);

            // Switched on only after the inserts, so that those compare exact keys while later
            // lookups ignore case.
            r.opcodes.setIgnoresCase (true);
            // Regions ahead of the first group header and those inside the first group both get 0;
            // the second group gets 1.
            r.group = groupCount < 2 ? 0 : groupCount - 1;
            sets[region].clear();

            // Inherited opcodes count again in each region, which holds its own copy: 3 regions of
            // 100 opcodes add 300. The region that would pass the limit is dropped.
            if (entries + (size_t) r.opcodes.size() > maxSfzOpcodeEntries)
            {
                full = true;
                return;
            }

            entries += (size_t) r.opcodes.size();
            regions.push_back (std::move (r));
        }

        std::vector<SfzRegion>& regions;
        juce::String& defaultPath;
        int& groupCount;

        OpcodeSet sets[numScopes];
        juce::StringPairArray outer { false };  // global, master and group merged
        bool outerChanged = false;
        juce::String current;
        bool regionOpen = false;
        size_t entries = 0;
        bool full = false;
    };
} // namespace

bool parseSfz (const juce::String& text, std::vector<SfzRegion>& regions,
               juce::String& defaultPath, int& groupCount)
{
    regions.clear();
    defaultPath = {};
    groupCount = 0;

    Parser parser (regions, defaultPath, groupCount);
    // bytes owns the memory that all views, so it must outlive the loop. Splitting by byte works
    // because the delimiters are ASCII, which never occurs inside a multi-byte UTF-8 character.
    const std::string bytes = text.toStdString();
    const std::string_view all (bytes);

    // Lines end at LF, CR or CR LF; a CR LF only adds an empty line.
    size_t start = 0;

    for (;;)
    {
        const auto end = all.find_first_of ("\r\n", start);
        parser.line (all.substr (start, end == std::string_view::npos ? std::string_view::npos : end - start));

        if (end == std::string_view::npos || ! parser.complete())
            break;

        start = end + 1;
    }

    parser.finish();
    return parser.complete();
}

} // namespace smp
