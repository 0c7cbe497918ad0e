/*
 * Builds an instrument from a preset's XML. importDecent walks the groups and their samples, and a
 * Scope per level carries the inherited attributes down until zoneFrom turns the innermost one
 * into a zone with its numbers clamped. Scopes only point at strings inside the parsed document,
 * so root has to outlive them. The result grows in a local instrument and replaces target at the
 * very end, which is why the early returns can leave target as it was.
 */
#include "model/DecentImport.h"

#include "model/ImportText.h"
#include "model/NumberText.h"
#include "model/XmlGuard.h"

#include <array>
#include <cmath>
#include <limits>

namespace smp
{

namespace
{
    // Used as the frame limit of a missing sample, so that its written positions are kept instead
    // of being clamped to a length nobody knows.
    constexpr int unknownLength = std::numeric_limits<int>::max();

    // The values index both attrNames and Scope::values; numAttrs has to stay last because it
    // gives their size.
    enum Attr
    {
        rootNote, loNote, hiNote, loVel, hiVel, tuning, pan, start, end,
        loopEnabled, loopStart, loopEnd, loopCrossfade, seqPosition,
        attack, decay, release, sustain, numAttrs
    };

    // Same order as Attr. A swapped pair would still compile and read the wrong attribute.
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
        // Null where neither the element nor its ancestors have the attribute. The strings belong
        // to the XML tree.
        std::array<const juce::String*, numAttrs> values {};

        // Works on a copy, so one parent scope serves all its children. The hasAttribute test
        // matters: without it, an absent attribute would hide the inherited value behind an empty
        // string.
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
            // An empty attribute on a sample therefore cancels the group's value and brings back
            // the default, not the inherited number.
            const auto* v = values[(size_t) a];
            return v != nullptr ? *v : juce::String();
        }

        bool has (Attr a) const { return text (a).isNotEmpty(); }

        int integer (Attr a, int absent) const
        {
            const auto t = text (a);
            return t.isEmpty() ? absent : intFromText (t);
        }

        std::optional<double> number (Attr a) const { return finiteNumber (text (a)); }

        // Ends name the last frame played; the zone keeps the frame after it.
        int endAfter (Attr a, int limit) const
        {
            // 64 bits keep the + 1 from overflowing at the largest int. A written end of 99
            // becomes 100, cut to limit.
            const juce::int64 value = (juce::int64) intFromText (text (a)) + 1;
            return (int) juce::jlimit ((juce::int64) 0, (juce::int64) limit, value);
        }
    };

    // "-6dB" is in decibels; anything else is a linear factor.
    double volumeDb (const juce::String& written)
    {
        const auto t = written.trim();

        if (t.isEmpty())
            return 0.0;

        // Stays at 0 dB when the text holds no readable number, a bare "dB" included.
        double db = 0.0;

        if (t.endsWithIgnoreCase ("db"))
        {
            if (t.length() > 2)
                db = finiteNumber (t.dropLastCharacters (2)).value_or (0.0);
        }
        else if (const auto factor = finiteNumber (t))
        {
            // The floor of 0.0001 keeps zero and negative factors out of the logarithm; its -80 dB
            // is then raised to -60. A factor of 0.5 gives about -6 dB.
            db = std::max (-60.0, 20.0 * std::log10 (std::max (*factor, 0.0001)));
        }

        return juce::jlimit (-60.0, 24.0, db);
    }

    // Expects a sample that is not null. Volume is no Attr, so it is read from the sample element
    // alone, while the other values come through the scope.
    Zone zoneFrom (const Scope& s, const juce::XmlElement& element, const SamplePtr& sample, int layer)
    {
        const int e = sample->missing ? unknownLength : sample->frames();

        Zone z;
        z.sample = sample;
        z.layer = layer;
        z.root = juce::jlimit (0, 127, s.integer (rootNote, 60));
        z.lo = juce::jlimit (0, 127, s.integer (loNote, 0));
        // The lower bound is z.lo, so a reversed range shrinks to one key: 60 to 50 becomes
        // 60..60. Velocities work the same way.
        z.hi = juce::jlimit (z.lo, 127, s.integer (hiNote, 127));
        z.lovel = juce::jlimit (1, 127, s.integer (loVel, 1));
        z.hivel = juce::jlimit (z.lovel, 127, s.integer (hiVel, 127));
        // Written in semitones, kept in cents: 0.5 becomes 50. Pan is likewise scaled from
        // -100..100 to -1..1.
        z.tune = (float) juce::jlimit (-1200.0, 1200.0, s.number (tuning).value_or (0.0) * 100.0);
        z.gain = (float) volumeDb (element.getStringAttribute ("volume"));
        z.pan = (float) juce::jlimit (-1.0, 1.0, s.number (pan).value_or (0.0) / 100.0);
        z.start = juce::jlimit (0, e, s.integer (start, 0));

        if (s.has (end))
            z.end = s.endAfter (end, e);

        const auto enabled = s.text (loopEnabled);

        if (enabled == "true" || enabled == "1")
        {
            z.loop = loopmode::loop;
            z.ls = juce::jlimit (0, e, s.integer (loopStart, 0));
            // Without a written end the loop runs to the last frame. For a missing sample 0 is
            // stored, so that unknownLength does not end up in the zone.
            z.le = s.has (loopEnd) ? s.endAfter (loopEnd, e) : (sample->missing ? 0 : e);
            z.xfade = juce::jlimit (0, 65536, s.integer (loopCrossfade, 0));
        }

        z.rr = juce::jlimit (0, 64, s.integer (seqPosition, 0));
        return z;
    }

    // Attributes that are absent or unreadable leave the value already in env.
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

    // Counts child elements of any tag, not just "group"; text between them is left out.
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

    // Guarded: a hostile preset must not exhaust the stack or expand entities.
    const auto root = parseXmlText (text);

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
    // groupIndex stays below children, as groups are among the elements counted, so with spread it
    // is a valid index into inst.layers.
    const bool spread = children >= 2 && children <= Instrument::numLayers;
    const auto folder = preset.getParentDirectory();
    const auto outer = Scope().inner (*groups);

    int groupIndex = 0;

    for (auto* group : groups->getChildWithTagNameIterator ("group"))
    {
        const int layerIndex = spread ? groupIndex : 0;
        auto& layer = inst.layers[(size_t) layerIndex];
        const auto scope = outer.inner (*group);

        // When all groups share layer A, the first one names it and the later ones find the name
        // taken.
        if (layer.name.isEmpty())
        {
            const auto own = group->getStringAttribute ("name");
            layer.name = own.isNotEmpty() ? own
                                          : (spread ? "Group " + juce::String (groupIndex + 1) : inst.name);
        }

        // On a shared layer the groups write in turn, so the last one that has an attribute
        // decides it.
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

        // Counts groups without usable samples too, so the ones after them keep their own layer
        // and number.
        ++groupIndex;
    }

    if (inst.zones.empty())
    {
        error = "No samples in " + fileName;
        return false;
    }

    // The only write to target; everything that can fail lies above it.
    target = std::move (inst);
    return true;
}

} // namespace smp
