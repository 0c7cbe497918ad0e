/*
 * Assembles the built-in instruments in code. factoryInstrument picks a builder by index, and the
 * builder adds zones with generated sounds to a fresh instrument, then sets layers, effects,
 * macros and modulation rows. Zones come first: setLayerGain reaches only zones that exist
 * already, and autoMap may name a layer that the builder then renames. Effects, sources and
 * destinations are looked up by their display text, so a text changed in Names has to be changed
 * here as well.
 */
#include "model/FactoryInstruments.h"

#include "model/AutoMap.h"
#include "model/FactorySounds.h"
#include "model/Names.h"
#include "model/Slicing.h"

#include <initializer_list>

namespace smp
{

namespace
{
    // One sound per note, from paths such as "factory:pluck:60". Each call generates the audio
    // again.
    std::vector<SamplePtr> sounds (const char* kind, std::initializer_list<int> notes)
    {
        std::vector<SamplePtr> list;

        for (int note : notes)
            list.push_back (factorySample ("factory:" + juce::String (kind) + ":" + juce::String (note)));

        return list;
    }

    void setLayerGain (Instrument& inst, int layer, float gain)
    {
        for (auto& z : inst.zones)
            if (z.layer == layer)
                z.gain = gain;
    }

    // row counts from 1 and is not checked. A text that is not found becomes 0, which is "none"
    // for both source and destination, instead of -1.
    void addMod (Instrument& inst, int row, const char* source, const char* dest, float amount)
    {
        auto& m = inst.mods[(size_t) row - 1];
        m.src = juce::jmax (0, Names::sources.indexOf (source));
        m.dst = juce::jmax (0, Names::dests.indexOf (dest));
        m.amt = amount;
    }

    // slot counts from 0, unlike the rows of addMod, and a failed lookup is not turned into 0
    // here, so type must be one of Names::fxTypes.
    void setFx (Instrument& inst, int slot, const char* type)
    {
        inst.fx[(size_t) slot].type = Names::fxTypes.indexOf (type);
    }

    // Layer 0 must hold no zones yet: autoMap would otherwise move to an empty layer, while the
    // gain and settings below still go to layer 0.
    void keysLayer (Instrument& inst)
    {
        autoMap (inst, 0, sounds ("pluck", { 36, 48, 60, 72, 84 }), -1);
        setLayerGain (inst, 0, -9.0f);

        auto& l = inst.layers[0];
        l.name = "Keys";
        l.filter = filtertype::lowPass12;
        l.cutoff = 5200.0f;
        l.res = 0.12f;
        l.keyTrack = 0.4f;
        l.velCut = 0.5f;
        l.ampEnv = { 0.002f, 1.2f, 0.7f, 0.35f };
    }

    // As with keysLayer, the given layer must be empty so that autoMap stays on it.
    void padLayer (Instrument& inst, int layer)
    {
        autoMap (inst, layer, sounds ("pad", { 36, 48, 60, 72 }), -1);
        setLayerGain (inst, layer, -9.0f);

        auto& l = inst.layers[(size_t) layer];
        l.name = "Pad";
        l.filter = filtertype::lowPass24;
        l.cutoff = 2600.0f;
        l.res = 0.18f;
        l.ampEnv = { 0.35f, 0.8f, 0.9f, 1.3f };
        l.velVol = 0.4f;
    }

    // A zone over the full velocity range. With lo, hi and root equal it is a single key that
    // plays the sample at its own pitch.
    Zone zoneFor (SamplePtr sample, int layer, int lo, int hi, int root)
    {
        Zone z;
        z.sample = std::move (sample);
        z.layer = layer;
        z.lo = lo;
        z.hi = hi;
        z.root = root;
        z.lovel = 1;
        z.hivel = 127;
        return z;
    }

    void morvinKeys (Instrument& inst)
    {
        keysLayer (inst);
        setFx (inst, 0, "Hall");
        inst.fx[0].p = { 0.5f, 0.45f, 0.5f, 0.3f };
        // macroNames counts from 0 and the source texts from 1, so entry 0 is the label of "Macro
        // 1".
        inst.macroNames[0] = "Brightness";
        addMod (inst, 1, "Macro 1", "Filter Cutoff", 0.5f);
        inst.macroNames[1] = "Space";
        addMod (inst, 2, "Macro 2", "FX 1 Amount", 0.7f);
    }

    void warmPad (Instrument& inst)
    {
        padLayer (inst, 0);
        setFx (inst, 0, "Chorus");
        setFx (inst, 1, "Hall");
        // Changes one parameter and leaves the others at their defaults.
        inst.fx[1].p[1] = 0.6f;
        inst.lfos[0].rate = 0.35f;
        addMod (inst, 1, "LFO 1", "Filter Cutoff", 0.12f);
        inst.macroNames[0] = "Brightness";
        addMod (inst, 2, "Macro 1", "Filter Cutoff", 0.6f);
        inst.macroNames[1] = "Movement";
        // Acts through row 1: the macro speeds up the LFO that already moves the cutoff.
        addMod (inst, 3, "Macro 2", "LFO 1 Rate", 0.8f);
        addMod (inst, 4, "Mod Wheel", "Filter Cutoff", 0.4f);
    }

    void starterKit (Instrument& inst)
    {
        int key = 36;

        // The order of the list decides the keys, from kick on 36 to rim on 41.
        for (const char* drum : { "kick", "snare", "clap", "hat", "tom", "rim" })
        {
            inst.zones.push_back (zoneFor (factorySample ("factory:" + juce::String (drum)), 0, key, key, key));
            ++key;
        }

        auto& l = inst.layers[0];
        l.name = "Kit";
        l.oneShot = true;
        l.ampEnv = { 0.001f, 0.4f, 1.0f, 0.08f };
    }

    void breakLoop (Instrument& inst)
    {
        const auto loop = factorySample ("factory:loop");

        // Has to be in place before sliceZone is called. The zone for the whole loop is appended
        // afterwards, on layer 1 and on keys 24 to 35, just below this one.
        inst.zones.push_back (zoneFor (loop, 0, 36, 36, 36));
        sliceZone (inst, 0, 16, 36);

        auto whole = zoneFor (loop, 1, 24, 35, 24);
        whole.loop = loopmode::loop;
        whole.ls = 0;
        // The loop end is the frame after the last one, so the full sample repeats without a
        // crossfade.
        whole.le = loop->frames();
        whole.xfade = 0;
        inst.zones.push_back (std::move (whole));

        auto& a = inst.layers[0];
        a.name = "Slices";
        a.oneShot = true;
        a.ampEnv = { 0.001f, 0.4f, 1.0f, 0.05f };

        auto& b = inst.layers[1];
        b.name = "Whole loop";
        b.mode = playmode::stretch;
        b.sync = true;
        b.ampEnv = { 0.001f, 0.4f, 1.0f, 0.05f };
    }

    void keysAndPad (Instrument& inst)
    {
        keysLayer (inst);
        padLayer (inst, 1);
        setFx (inst, 0, "Hall");
        inst.macroNames[0] = "Blend";
        // One macro drives both layers in opposite directions: as it rises, layer A gets quieter
        // and layer B louder.
        addMod (inst, 1, "Macro 1", "Layer A Volume", -1.0f);
        addMod (inst, 2, "Macro 1", "Layer B Volume", 1.0f);
        inst.macroNames[1] = "Brightness";
        addMod (inst, 3, "Macro 2", "Filter Cutoff", 0.5f);
    }
} // namespace

Instrument factoryInstrument (int index)
{
    // The clamp keeps factoryNames within bounds and leaves only 4 for the default case.
    const int i = juce::jlimit (0, 4, index);

    Instrument inst;
    inst.name = factoryNames[i];

    switch (i)
    {
        case 0:  morvinKeys (inst); break;
        case 1:  warmPad (inst); break;
        case 2:  starterKit (inst); break;
        case 3:  breakLoop (inst); break;
        default: keysAndPad (inst); break;
    }

    return inst;
}

} // namespace smp
