#include "model/DecentImport.h"

#include "model/ImportText.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace smp
{

namespace
{
    constexpr int unknownLength = std::numeric_limits<int>::max();

    // The framework's XML reader descends one call per nesting level, and a
    // preset needs only a handful of levels.
    constexpr int maxNesting = 256;

    // False for text the XML reader must not be given: nesting deep enough to
    // exhaust the stack, or entity declarations, which can expand without bound.
    bool safeToParse (const juce::String& text)
    {
        if (text.containsIgnoreCase ("<!ENTITY"))
            return false;

        const std::string s = text.toStdString();
        const size_t n = s.size();
        int depth = 0;

        for (size_t i = s.find ('<'); i != std::string::npos; i = s.find ('<', i))
        {
            const auto skipTo = [&] (const char* close, size_t from)
            {
                const auto at = s.find (close, from);
                return at == std::string::npos ? n : at + std::char_traits<char>::length (close);
            };

            if (s.compare (i, 4, "<!--") == 0)
                i = skipTo ("-->", i + 4);
            else if (s.compare (i, 9, "<![CDATA[") == 0)
                i = skipTo ("]]>", i + 9);
            else if (s.compare (i, 2, "<?") == 0)
                i = skipTo ("?>", i + 2);
            else if (s.compare (i, 2, "<!") == 0 || s.compare (i, 2, "</") == 0)
            {
                if (s.compare (i, 2, "</") == 0)
                    --depth;

                i = skipTo (">", i + 2);
            }
            else
            {
                // A start tag; ">" may stand inside a quoted attribute value.
                size_t j = i + 1;
                char quote = 0;

                for (; j < n; ++j)
                {
                    const char c = s[j];

                    if (quote != 0)
                        quote = (c == quote) ? 0 : quote;
                    else if (c == '"' || c == '\'')
                        quote = c;
                    else if (c == '>')
                        break;
                }

                if (j < n && s[j - 1] != '/' && ++depth > maxNesting)
                    return false;

                i = j;
            }
        }

        return true;
    }

    enum Attr
    {
        rootNote, loNote, hiNote, loVel, hiVel, tuning, pan, start, end,
        loopEnabled, loopStart, loopEnd, loopCrossfade, seqPosition,
        attack, decay, release, sustain, numAttrs
    };

    const char* const attrNames[numAttrs] {
        "rootNote", "loNote", "hiNote", "loVel", "hiVel", "tuning", "pan", "start", "end",
        "loopEnabled", "loopStart", "loopEnd", "loopCrossfade", "seqPosition",
        "attack", "decay", "release", "sustain"
    };

    // The value each inherited attribute has at one element: its own when it
    // has the attribute (even an empty one), else its parent's. Worked out once
    // per element, so a long attribute list on "groups" is walked only once.
    struct Scope
    {
        std::array<const juce::String*, numAttrs> values {};

        Scope inner (const juce::XmlElement& e) const
        {
            Scope s = *this;

            for (int a = 0; a < numAttrs; ++a)
                if (e.hasAttribute (attrNames[a]))
                    s.values[(size_t) a] = &e.getStringAttribute (attrNames[a]);

            return s;
        }

        // An empty value counts as absent.
        juce::String text (Attr a) const
        {
            const auto* v = values[(size_t) a];
            return v != nullptr ? *v : juce::String();
        }

        bool has (Attr a) const { return text (a).isNotEmpty(); }

        int integer (Attr a, int absent) const
        {
            const auto t = text (a);
            return t.isEmpty() ? absent : leadingInt (t);
        }

        std::optional<double> number (Attr a) const { return finiteNumber (text (a)); }

        // Ends name the last frame played; the zone keeps the frame after it.
        int endAfter (Attr a, int limit) const
        {
            const juce::int64 value = (juce::int64) leadingInt (text (a)) + 1;
            return (int) juce::jlimit ((juce::int64) 0, (juce::int64) limit, value);
        }
    };

    // "-6dB" is in decibels; anything else is a linear factor.
    double volumeDb (const juce::String& written)
    {
        const auto t = written.trim();

        if (t.isEmpty())
            return 0.0;

        double db = 0.0;

        if (t.endsWithIgnoreCase ("db"))
        {
            if (t.length() > 2)
                db = finiteNumber (t.dropLastCharacters (2)).value_or (0.0);
        }
        else if (const auto factor = finiteNumber (t))
        {
            db = std::max (-60.0, 20.0 * std::log10 (std::max (*factor, 0.0001)));
        }

        return juce::jlimit (-60.0, 24.0, db);
    }

    Zone zoneFrom (const Scope& s, const juce::XmlElement& element, const SamplePtr& sample, int layer)
    {
        const int e = sample->missing ? unknownLength : sample->frames();

        Zone z;
        z.sample = sample;
        z.layer = layer;
        z.root = juce::jlimit (0, 127, s.integer (rootNote, 60));
        z.lo = juce::jlimit (0, 127, s.integer (loNote, 0));
        z.hi = juce::jlimit (z.lo, 127, s.integer (hiNote, 127));
        z.lovel = juce::jlimit (1, 127, s.integer (loVel, 1));
        z.hivel = juce::jlimit (z.lovel, 127, s.integer (hiVel, 127));
        z.tune = (float) juce::jlimit (-1200.0, 1200.0, s.number (tuning).value_or (0.0) * 100.0);
        z.gain = (float) volumeDb (element.getStringAttribute ("volume"));
        z.pan = (float) juce::jlimit (-1.0, 1.0, s.number (pan).value_or (0.0) / 100.0);
        z.start = juce::jlimit (0, e, s.integer (start, 0));

        if (s.has (end))
            z.end = s.endAfter (end, e);

        const auto enabled = s.text (loopEnabled);

        if (enabled == "true" || enabled == "1")
        {
            z.loop = 1;
            z.ls = juce::jlimit (0, e, s.integer (loopStart, 0));
            z.le = s.has (loopEnd) ? s.endAfter (loopEnd, e) : (sample->missing ? 0 : e);
            z.xfade = juce::jlimit (0, 65536, s.integer (loopCrossfade, 0));
        }

        z.rr = juce::jlimit (0, 64, s.integer (seqPosition, 0));
        return z;
    }

    void applyEnvelope (Env& env, const Scope& s)
    {
        if (const auto v = s.number (attack))
            env.a = (float) juce::jlimit (0.0, 20.0, *v);

        if (const auto v = s.number (decay))
            env.d = (float) juce::jlimit (0.0, 20.0, *v);

        if (const auto v = s.number (release))
            env.r = (float) juce::jlimit (0.0, 20.0, *v);

        if (const auto v = s.number (sustain))
            env.s = (float) juce::jlimit (0.0, 1.0, *v);
    }

    int childElementCount (const juce::XmlElement& e)
    {
        int count = 0;

        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                ++count;

        return count;
    }
} // namespace

bool importDecent (const juce::File& preset, Instrument& target, const SampleLoader& loader, juce::String& error)
{
    const auto fileName = preset.getFileName();
    juce::String text;

    if (! readImportText (preset, text, error))
        return false;

    // Parsed from the text, so a document type cannot make the reader open other files.
    std::unique_ptr<juce::XmlElement> root;

    if (safeToParse (text))
        root = juce::XmlDocument (text).getDocumentElement();

    if (root == nullptr || ! root->hasTagName ("DecentSampler"))
    {
        error = fileName + " is not a Decent Sampler preset";
        return false;
    }

    const auto* groups = root->getChildByName ("groups");

    if (groups == nullptr)
    {
        error = "No sample groups in " + fileName;
        return false;
    }

    Instrument inst;
    inst.name = preset.getFileNameWithoutExtension();

    const int children = childElementCount (*groups);
    const bool spread = children >= 2 && children <= Instrument::numLayers;
    const auto folder = preset.getParentDirectory();
    const auto outer = Scope().inner (*groups);

    int groupIndex = 0;

    for (auto* group : groups->getChildWithTagNameIterator ("group"))
    {
        const int layerIndex = spread ? groupIndex : 0;
        auto& layer = inst.layers[(size_t) layerIndex];
        const auto scope = outer.inner (*group);

        if (layer.name.isEmpty())
        {
            const auto own = group->getStringAttribute ("name");
            layer.name = own.isNotEmpty() ? own
                                          : (spread ? "Group " + juce::String (groupIndex + 1) : inst.name);
        }

        applyEnvelope (layer.ampEnv, scope);

        for (auto* element : group->getChildWithTagNameIterator ("sample"))
        {
            const auto path = resolvedSamplePath (element->getStringAttribute ("path"), folder);

            if (path.isEmpty())
                continue;

            const auto sample = loader (path);

            if (sample == nullptr)
                continue;

            inst.zones.push_back (zoneFrom (scope.inner (*element), *element, sample, layerIndex));
        }

        ++groupIndex;
    }

    if (inst.zones.empty())
    {
        error = "No samples in " + fileName;
        return false;
    }

    target = std::move (inst);
    return true;
}

} // namespace smp
