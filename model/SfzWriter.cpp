/*
 * Builds the whole SFZ text in memory and then replaces the target file with it. sfzText goes
 * through the layers in order, writes a group with the layer's envelope and transpose, and has
 * regionLine turn that layer's zones into one line each. The zone list is scanned again for each
 * layer, so zones need not be sorted by layer.
 */
#include "model/SfzWriter.h"

#include "model/FileReplace.h"
#include "model/NumberText.h"
#include "model/PathText.h"
#include "model/RoundHalfEven.h"
#include "model/StoredPath.h"

#include <algorithm>
#include <cmath>

namespace smp
{

namespace
{
    // A line break inside a name or path would start a new SFZ line and let
    // the text read as opcodes.
    juce::String oneLine (const juce::String& text)
    {
        return text.replaceCharacters ("\r\n", "  ");
    }

    juce::String num (float value)
    {
        return generalNumber ((double) value);
    }

    // The zone's sample must not be null here, because the end test reads its frame count; sfzText
    // skips such zones first.
    juce::String regionLine (const Zone& z, const juce::String& path, bool oneShot, int seqLength)
    {
        juce::String line;
        line << "<region> sample=" << oneLine (path)
             << " lokey=" << z.lo << " hikey=" << z.hi << " pitch_keycenter=" << z.root
             << " lovel=" << z.lovel << " hivel=" << z.hivel;

        // The thresholds compare the widened values: the float nearest 0.001
        // lies just above it.
        if (std::abs ((double) z.tune) > 0.01)
            line << " tune=" << roundHalfEven ((double) z.tune);

        if (std::abs ((double) z.gain) > 0.01)
            line << " volume=" << num (z.gain);

        // Pan is written times 100, so -0.25 becomes pan=-25.
        if (std::abs ((double) z.pan) > 0.001)
            line << " pan=" << roundHalfEven ((double) z.pan * 100.0);

        if (z.start > 0)
            line << " offset=" << z.start;

        // SFZ names the last frame played; the zone keeps the frame after it.
        if (z.start < z.end && z.end < z.sample->frames())
            line << " end=" << (z.end - 1);

        // A one-shot layer has its loop_mode in the group header, and a loop_mode on the region
        // would override it.
        if (! oneShot)
        {
            // An empty or reversed loop is written as no_loop. The zone's loop end is exclusive,
            // so ls 100 and le 200 give loop_start=100 loop_end=199.
            if ((z.loop == loopmode::loop || z.loop == loopmode::untilRelease) && z.ls < z.le)
                line << " loop_mode=" << (z.loop == loopmode::loop ? "loop_continuous" : "loop_sustain")
                     << " loop_start=" << z.ls << " loop_end=" << (z.le - 1);
            else
                line << " loop_mode=no_loop";
        }

        // A zone with rr 0 takes no part in the rotation and gets neither opcode.
        if (z.rr > 0)
            line << " seq_length=" << seqLength << " seq_position=" << z.rr;

        return line;
    }
}

juce::String sfzText (const Instrument& inst, const juce::File& sfzFile, const juce::StringPairArray& renames)
{
    juce::String text;
    text << "// " << oneLine (inst.name) << " - exported from Morvin Sampler\n";

    for (int l = 0; l < Instrument::numLayers; ++l)
    {
        const auto inLayer = [l] (const Zone& z) { return z.layer == l; };

        if (std::none_of (inst.zones.begin(), inst.zones.end(), inLayer))
            continue;

        const auto& layer = inst.layers[(size_t) l];
        const auto& env = layer.ampEnv;

        // The highest rr in the layer is the cycle length for its regions: rr values 1, 2 and 3
        // give seq_length=3.
        int seqLength = 0;

        for (const auto& z : inst.zones)
            if (inLayer (z))
                seqLength = std::max (seqLength, z.rr);

        text << "\n<group> // "
             << (layer.name.isEmpty() ? "Layer " + juce::String::charToString ((juce::juce_wchar) ('A' + l))
                                      : oneLine (layer.name))
             << "\n";

        // Sustain is scaled to percent, so 0.5 is written as 50.
        text << "ampeg_attack=" << num (env.a)
             << " ampeg_decay=" << num (env.d)
             << " ampeg_sustain=" << generalNumber ((double) env.s * 100.0)
             << " ampeg_release=" << num (env.r)
             << " transpose=" << layer.semi
             << (layer.oneShot ? " loop_mode=one_shot" : "")
             << "\n";

        for (const auto& z : inst.zones)
        {
            if (! inLayer (z) || z.sample == nullptr)
                continue;

            const auto path = pathFor (*z.sample, sfzFile, &renames);

            // A built-in sound that was not copied has no file a player could open.
            if (isFactoryPath (path))
                continue;

            text << regionLine (z, path, layer.oneShot, seqLength) << "\n";
        }
    }

    return text;
}

bool writeSfz (const Instrument& inst, const juce::File& sfzFile, const juce::StringPairArray& renames)
{
    // oneLine has already taken any CR out of names and paths, so this does not double one.
    const auto text = sfzText (inst, sfzFile, renames).replace ("\n", "\r\n");
    return replaceFileWithText (sfzFile, text);
}

} // namespace smp
