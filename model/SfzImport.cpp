/*
 * Builds an Instrument from the regions that parseSfz finds in the text. For each region whose
 * sample loads, importSfz has zoneFrom turn the opcodes into a zone, and the first such region of
 * a layer also shapes that layer through setLayerFrom. Who takes a transposition can be settled
 * only when all zones of a layer are known, so applyTranspose runs after the loop, over a list
 * kept in step with the zones. The work happens in a local instrument, moved into the target as
 * the last step.
 */
#include "model/SfzImport.h"

#include "model/ImportText.h"
#include "model/NumberText.h"
#include "model/NoteNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace smp
{

namespace
{
    // The position limit for a placeholder sample: its real length is unknown, so offsets and loop
    // points are kept instead of being cut to 0.
    constexpr int unknownLength = std::numeric_limits<int>::max();

    struct Opcodes
    {
        // Held by reference, so an Opcodes must not outlive the region it was made from.
        const juce::StringPairArray& set;

        // An opcode written with nothing after its "=" is still there: it reads
        // as an empty text, so as 0 or as no note.
        juce::String text (const char* name) const { return set[name]; }
        bool has (const char* name) const { return set.containsKey (name); }

        int integer (const char* name, int absent) const
        {
            return has (name) ? intFromText (text (name)) : absent;
        }

        // None when absent, or when the number is not finite ("nan", "inf").
        std::optional<double> number (const char* name) const
        {
            if (! has (name))
                return std::nullopt;

            const double value = numberFromText (text (name));

            // jlimit would let a nan through, since comparisons with it are false; dropped here,
            // it makes callers use their defaults.
            if (! std::isfinite (value))
                return std::nullopt;

            return value;
        }

        // The note a value names, or -1.
        int note (const char* name) const { return noteFromText (text (name)); }

        // "end" and "loop_end" name the last frame played; the zone keeps the
        // frame after it. Computed wide so that a huge value cannot wrap.
        int endAfter (const char* name, int limit) const
        {
            // end=999 gives 1000, and the largest int plus 1 is held at the limit instead of
            // turning negative.
            const juce::int64 value = (juce::int64) intFromText (text (name)) + 1;
            return (int) juce::jlimit ((juce::int64) 0, (juce::int64) limit, value);
        }
    };

    // Transpose (semitones) and tune (cents) stay apart from the zone until applyTranspose decides
    // whether the layer or the zone takes the transposition.
    struct ImportedZone
    {
        Zone zone;
        int transpose = 0;
        double tune = 0.0;
    };

    ImportedZone zoneFrom (const Opcodes& op, const SamplePtr& sample, int layer)
    {
        const int frames = sample->missing ? 0 : sample->frames();
        const int e = sample->missing ? unknownLength : frames;

        ImportedZone result;
        auto& z = result.zone;
        z.sample = sample;
        z.layer = layer;

        const bool hasKey = op.has ("key");
        int keyNote = 60;

        // key sets the range and the root together, and lokey or hikey may then move one edge:
        // key=60 with lokey=58 covers 58..60. A key that names no note counts as 60.
        if (hasKey)
        {
            const int n = op.note ("key");
            keyNote = n >= 0 ? n : 60;
            z.lo = z.hi = z.root = keyNote;
        }

        if (const int n = op.note ("lokey"); n >= 0)
            z.lo = n;

        if (const int n = op.note ("hikey"); n >= 0)
            z.hi = n;

        z.hi = std::max (z.hi, z.lo);

        // An explicit centre beats key, and key beats the root stored in the sample file.
        if (const int n = op.note ("pitch_keycenter"); n >= 0)
            z.root = n;
        else if (hasKey)
            z.root = keyNote;
        else if (sample->rootNote >= 0)
            z.root = std::min (sample->rootNote, 127);
        else
            z.root = 60;

        z.lovel = juce::jlimit (1, 127, op.integer ("lovel", 1));
        // Starting the range at lovel keeps it from inverting: lovel 100 with hivel 50 gives
        // 100..100.
        z.hivel = juce::jlimit (z.lovel, 127, op.integer ("hivel", 127));

        result.tune = op.number ("tune").value_or (0.0);
        result.transpose = op.integer ("transpose", 0);

        z.gain = (float) juce::jlimit (-60.0, 24.0, op.number ("volume").value_or (0.0));
        z.pan = (float) juce::jlimit (-1.0, 1.0, op.number ("pan").value_or (0.0) / 100.0);

        z.start = juce::jlimit (0, e, op.integer ("offset", 0));

        if (op.has ("end"))
            z.end = op.endAfter ("end", e);

        if (op.has ("loop_end"))
        {
            z.ls = juce::jlimit (0, e, op.integer ("loop_start", 0));
            z.le = op.endAfter ("loop_end", e);
        }
        else if (sample->loopEnd > 0)
        {
            z.ls = juce::jlimit (0, e, sample->loopStart);
            z.le = juce::jlimit (0, e, sample->loopEnd);
        }

        // Loop modes compare exactly, as the format writes them.
        const auto loopMode = op.text ("loop_mode");

        // When loop_mode is absent, a non-empty loop range alone switches looping on. A mode that
        // is written but not matched here, such as one_shot, leaves it off.
        if (loopMode == "loop_continuous")
            z.loop = loopmode::loop;
        else if (loopMode == "loop_sustain")
            z.loop = loopmode::untilRelease;
        else if (! op.has ("loop_mode") && z.ls < z.le)
            z.loop = loopmode::loop;

        // A loop without a usable range covers the played part: in a 5000-frame sample, offset=100
        // with end=999 loops 100..1000, and without end 100..5000.
        if (z.loop != loopmode::off && z.ls >= z.le)
        {
            z.ls = z.start;
            z.le = (z.start < z.end && z.end <= frames) ? z.end : frames;
        }

        // Either opcode puts the zone in the cycle, at take 1 when no position is given; with
        // neither, rr stays 0.
        if (op.has ("seq_length") || op.has ("seq_position"))
            z.rr = juce::jlimit (1, 64, op.integer ("seq_position", 1));

        return result;
    }

    // Opcodes that are absent or not finite leave the layer's default envelope values in place.
    void setLayerFrom (Layer& layer, const Opcodes& op, const juce::String& name)
    {
        layer.name = name;

        auto& env = layer.ampEnv;

        if (const auto v = op.number ("ampeg_attack"))
            env.a = (float) juce::jlimit (0.0, 20.0, *v);

        if (const auto v = op.number ("ampeg_decay"))
            env.d = (float) juce::jlimit (0.0, 20.0, *v);

        if (const auto v = op.number ("ampeg_release"))
            env.r = (float) juce::jlimit (0.0, 20.0, *v);

        if (const auto v = op.number ("ampeg_sustain"))
            env.s = (float) juce::jlimit (0.0, 1.0, *v / 100.0);

        if (op.text ("loop_mode") == "one_shot")
            layer.oneShot = true;
    }

    // One transposition shared by every zone of a layer becomes the layer's;
    // mixed ones fold into each zone's tuning.
    void applyTranspose (Instrument& inst, const std::vector<ImportedZone>& made)
    {
        for (int l = 0; l < Instrument::numLayers; ++l)
        {
            bool any = false, same = true;
            int first = 0;

            for (const auto& m : made)
            {
                if (m.zone.layer != l)
                    continue;

                if (! any)
                    first = m.transpose;
                else if (m.transpose != first)
                    same = false;

                any = true;
            }

            if (! any)
                continue;

            // Transposes 12 and 12 give the layer semi 12. With 0 and 7 its semi stays 0, and the
            // zone with transpose 7 and tune 5 gets 705 cents. A shared value beyond 48 either way
            // also goes to the zones, limited to 1200 cents.
            const bool onLayer = same && first >= -48 && first <= 48;

            if (onLayer)
                inst.layers[(size_t) l].semi = first;

            // made and inst.zones run in parallel, so i names the same zone in both.
            for (size_t i = 0; i < made.size(); ++i)
            {
                const auto& m = made[i];

                if (m.zone.layer != l)
                    continue;

                const double cents = onLayer ? m.tune : (double) m.transpose * 100.0 + m.tune;
                inst.zones[i].tune = (float) juce::jlimit (-1200.0, 1200.0, cents);
            }
        }
    }
} // namespace

bool importSfz (const juce::File& sfz, Instrument& target, const SampleLoader& loader, juce::String& error)
{
    const auto fileName = sfz.getFileName();
    juce::String text;

    if (! readImportText (sfz, text, error))
        return false;

    std::vector<SfzRegion> regions;
    juce::String defaultPath;
    int groupCount = 0;

    if (! parseSfz (text, regions, defaultPath, groupCount))
    {
        error = "Can't import " + fileName + ": it holds too many regions";
        return false;
    }

    if (regions.empty())
    {
        error = "No regions found in " + fileName;
        return false;
    }

    Instrument inst;
    inst.name = sfz.getFileNameWithoutExtension();

    const bool groupsAreLayers = groupCount >= 2 && groupCount <= Instrument::numLayers;
    const auto folder = sfz.getParentDirectory();

    std::array<bool, Instrument::numLayers> layerSet {};
    std::vector<ImportedZone> made;

    for (const auto& region : regions)
    {
        const Opcodes op { region.opcodes };
        const auto sampleText = op.text ("sample");

        if (sampleText.isEmpty())
            continue;

        // Sample names beginning with "*" are the format's built-in generators.
        const auto joined = (defaultPath + sampleText).replaceCharacter ('\\', '/');

        if (joined.startsWithChar ('*'))
            continue;

        const auto sample = loader (resolvedSamplePath (joined, folder));

        if (sample == nullptr)
            continue;

        const int layer = groupsAreLayers ? juce::jlimit (0, Instrument::numLayers - 1, region.group) : 0;

        auto imported = zoneFrom (op, sample, layer);

        // Only the first region that yields a zone shapes its layer; envelopes in later regions
        // are not read.
        if (! layerSet[(size_t) layer])
        {
            layerSet[(size_t) layer] = true;
            setLayerFrom (inst.layers[(size_t) layer], op,
                          groupsAreLayers ? "Group " + juce::String (layer + 1) : inst.name);
        }

        // The zone is copied before imported is moved from, and both lists grow together, as
        // applyTranspose needs.
        inst.zones.push_back (imported.zone);
        made.push_back (std::move (imported));
    }

    if (inst.zones.empty())
    {
        error = "No playable regions in " + fileName;
        return false;
    }

    applyTranspose (inst, made);
    target = std::move (inst);
    return true;
}

} // namespace smp
