/*
 * Turns an instrument into an XML tree and back. toXml writes the settings, then the numbered
 * slots as child elements, then one Zone element for each zone that has a sample. fromXml goes
 * through the children in document order, fills a fresh Instrument and moves it into the target at
 * the end. Attributes wraps one element for the reader and brings its numbers into range, so a
 * damaged or hand-edited file cannot carry wild values into the model. The fallback given for a
 * float when writing equals the one used when reading, so the two must be changed together.
 */
#include "model/InstrumentFile.h"

#include "model/PathText.h"
#include "model/StoredPath.h"

#include "model/NumberText.h"
#include "model/Renames.h"

#include <cmath>
#include <limits>

namespace smp
{

namespace
{
    // Shared by toXml and fromXml: with another name here, files already written would be turned
    // away.
    constexpr const char* rootTag = "SampleQuarn";
    //==============================================================================
    // Writing. A float that is not finite cannot be written as a number the
    // reader accepts, so it is written as the value the reader would take for it.
    void putFloat (juce::XmlElement& e, const char* name, float value, float missing)
    {
        // For example, a speed that is NaN is written as 1, because 1 is what readLayer takes when
        // it finds no usable speed.
        e.setAttribute (name, (double) (std::isfinite (value) ? value : missing));
    }

    void putBool (juce::XmlElement& e, const char* name, bool value)
    {
        // Attributes::flag reads these through getBoolAttribute, which takes "1" as true and "0"
        // as false.
        e.setAttribute (name, value ? "1" : "0");
    }

    // Names are matched to the fields by position, in the same a, d, s, r order that
    // Attributes::env uses.
    void putEnv (juce::XmlElement& e, const char* const names[4], const Env& env, const Env& missing)
    {
        putFloat (e, names[0], env.a, missing.a);
        putFloat (e, names[1], env.d, missing.d);
        putFloat (e, names[2], env.s, missing.s);
        putFloat (e, names[3], env.r, missing.r);
    }

    //==============================================================================
    // Reading: every attribute takes its missing value when it is absent (or,
    // for floats, not a finite number) and is then clamped to its range.
    struct Attributes
    {
        // Held by reference, so the element has to outlive this wrapper.
        const juce::XmlElement& e;

        int integer (const char* name, int missing, int lo, int hi) const
        {
            // The missing value passes through the clamp as well. With the range 1 to 64, "200"
            // gives 64 and "0" gives 1.
            const int v = e.hasAttribute (name) ? intFromText (e.getStringAttribute (name)) : missing;
            return juce::jlimit (lo, hi, v);
        }

        float real (const char* name, float missing, float lo, float hi) const
        {
            float v = missing;

            // The result of floatFromText decides, not v: after a failure the missing value is put
            // back, whatever the call has left in v.
            if (! e.hasAttribute (name) || ! floatFromText (e.getStringAttribute (name), v))
                v = missing;

            return juce::jlimit (lo, hi, v);
        }

        bool flag (const char* name, bool missing) const
        {
            return e.getBoolAttribute (name, missing);
        }

        // 1 when the value is above 0, else 0: the two-choice indices.
        int choice (const char* name) const
        {
            // An index outside the two choices still lands on one of them: "5" gives 1 and "-2"
            // gives 0.
            return (e.hasAttribute (name) ? intFromText (e.getStringAttribute (name)) : 0) > 0 ? 1 : 0;
        }

        juce::String text (const char* name, const juce::String& missing) const
        {
            return e.getStringAttribute (name, missing);
        }

        // The "i" index, or -1 when absent.
        int index() const
        {
            return e.hasAttribute ("i") ? intFromText (e.getStringAttribute ("i")) : -1;
        }

        // Each of the four falls back on its own, so an envelope with only some attributes is
        // filled up from `missing`.
        Env env (const char* const names[4], const Env& missing) const
        {
            Env v;
            v.a = real (names[0], missing.a, 0.0f, 20.0f);
            v.d = real (names[1], missing.d, 0.0f, 20.0f);
            v.s = real (names[2], missing.s, 0.0f, 1.0f);
            v.r = real (names[3], missing.r, 0.0f, 20.0f);
            return v;
        }
    };

    const char* const modEnvNames[4] { "a", "d", "s", "r" };
    // Both layer envelopes are attributes of the same Layer element, so their names must differ
    // from each other and from the layer's other attributes.
    const char* const ampEnvNames[4] { "aA", "aD", "aS", "aR" };
    const char* const filterEnvNames[4] { "fA", "fD", "fS", "fR" };
    const char* const fxNames[4] { "p0", "p1", "p2", "p3" };

    // These envelopes serve both directions: the reader takes them for absent attributes, and the
    // writer puts their fields in place of values that are not finite.
    const Env modEnvMissing { 0.01f, 0.5f, 0.0f, 0.3f };
    const Env ampEnvMissing { 0.002f, 0.4f, 1.0f, 0.15f };
    const Env filterEnvMissing { 0.002f, 0.4f, 0.0f, 0.2f };

    // Case is ignored, so "zone" is read just as "Zone" is.
    bool hasTag (const juce::XmlElement& e, const char* tag)
    {
        return e.getTagName().equalsIgnoreCase (tag);
    }

    Layer readLayer (const Attributes& a)
    {
        Layer l;
        l.name = a.text ("name", {});
        l.mode = a.choice ("mode");
        l.oneShot = a.flag ("oneShot", false);
        l.speed = a.real ("speed", 1.0f, 0.0f, 4.0f);
        l.sync = a.flag ("sync", false);
        l.grain = a.real ("grain", 60.0f, 10.0f, 250.0f);
        l.semi = a.integer ("semi", 0, -48, 48);
        l.fine = a.real ("fine", 0.0f, -100.0f, 100.0f);
        l.pan = a.real ("pan", 0.0f, -1.0f, 1.0f);
        // The last valid index is count - 1, so a number beyond the known filters becomes the last
        // one instead of an index out of range.
        l.filter = a.integer ("filter", filtertype::off, 0, filtertype::count - 1);
        l.cutoff = a.real ("cutoff", 20000.0f, 20.0f, 20000.0f);
        l.res = a.real ("res", 0.1f, 0.0f, 1.0f);
        l.fEnv = a.real ("fEnv", 0.0f, -1.0f, 1.0f);
        l.keyTrack = a.real ("keyTrack", 0.0f, 0.0f, 1.0f);
        l.velCut = a.real ("velCut", 0.0f, 0.0f, 1.0f);
        l.ampEnv = a.env (ampEnvNames, ampEnvMissing);
        l.filterEnv = a.env (filterEnvNames, filterEnvMissing);
        l.velVol = a.real ("velVol", 0.8f, 0.0f, 1.0f);
        l.out = a.integer ("out", 0, 0, 7);
        l.rrMode = a.choice ("rrMode");
        return l;
    }

    // The zone's positions are bounded by `frames`.
    Zone readZone (const Attributes& a, SamplePtr sample, int frames)
    {
        Zone z;
        z.sample = std::move (sample);
        z.layer = a.integer ("layer", 0, 0, 7);
        z.lo = a.integer ("lo", 0, 0, 127);
        // The lower end has to be read first, because it is the lower limit for this one: lo 60
        // with hi 40 gives 60 to 60, so the range holds at least one key. lovel and hivel work the
        // same way.
        z.hi = a.integer ("hi", 127, z.lo, 127);
        z.lovel = a.integer ("lovel", 1, 1, 127);
        z.hivel = a.integer ("hivel", 127, z.lovel, 127);
        z.root = a.integer ("root", 60, 0, 127);
        z.tune = a.real ("tune", 0.0f, -1200.0f, 1200.0f);
        z.gain = a.real ("gain", 0.0f, -60.0f, 24.0f);
        z.pan = a.real ("pan", 0.0f, -1.0f, 1.0f);
        // A position may equal `frames`, one past the last frame: in a sample of 1000 frames, a
        // start of 1500 becomes 1000.
        z.start = a.integer ("start", 0, 0, frames);
        z.end = a.integer ("end", 0, 0, frames);
        z.loop = a.integer ("loop", loopmode::off, 0, loopmode::count - 1);
        z.ls = a.integer ("ls", 0, 0, frames);
        z.le = a.integer ("le", 0, 0, frames);
        z.xfade = a.integer ("xfade", 0, 0, 1048576);
        z.rev = a.flag ("rev", false);
        z.rr = a.integer ("rr", 0, 0, 64);
        return z;
    }

    juce::String resolvedPath (const juce::String& text, const juce::File& baseFolder)
    {
        // A factory path names a generated sound and not a file, so joining it to a folder would
        // make it unrecognisable. Full paths need no folder, and without a base folder there is
        // nothing to resolve against.
        if (isFactoryPath (text) || isFullPathText (text) || baseFolder == juce::File())
            return text;

        return baseFolder.getChildFile (text).getFullPathName();
    }
}

//==============================================================================
std::unique_ptr<juce::XmlElement> toXml (const Instrument& inst, const juce::File& target,
                                         const juce::StringPairArray* renames)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", "1");
    root->setAttribute ("name", inst.name);
    root->setAttribute ("poly", inst.poly);
    root->setAttribute ("bend", inst.bend);
    putBool (*root, "mono", inst.mono);
    putBool (*root, "legato", inst.legato);
    putBool (*root, "mpe", inst.mpe);
    putFloat (*root, "glide", inst.glide, 0.0f);

    // Slots carry their index as "i", and the reader places them by that number and not by their
    // order in the file.
    for (int i = 0; i < Instrument::numMacros; ++i)
    {
        auto* e = root->createNewChildElement ("Macro");
        e->setAttribute ("i", i);
        e->setAttribute ("name", inst.macroNames[(size_t) i]);
    }

    for (int i = 0; i < Instrument::numLfos; ++i)
    {
        const auto& lfo = inst.lfos[(size_t) i];
        auto* e = root->createNewChildElement ("Lfo");
        e->setAttribute ("i", i);
        e->setAttribute ("shape", lfo.shape);
        putFloat (*e, "rate", lfo.rate, 2.0f);
        e->setAttribute ("sync", lfo.sync);
        putBool (*e, "retrig", lfo.retrig);
    }

    putEnv (*root->createNewChildElement ("ModEnv"), modEnvNames, inst.modEnv, modEnvMissing);

    for (int i = 0; i < Instrument::numMods; ++i)
    {
        const auto& mod = inst.mods[(size_t) i];

        // A slot with neither source nor destination is left out, and its amount is not kept; on
        // reading, it stays as a new Instrument has it. The others keep their own index, so with
        // slots 0 and 3 in use the elements have "i" 0 and 3.
        if (mod.src == modsrc::none && mod.dst == moddst::none)
            continue;

        auto* e = root->createNewChildElement ("Mod");
        e->setAttribute ("i", i);
        e->setAttribute ("src", mod.src);
        e->setAttribute ("dst", mod.dst);
        putFloat (*e, "amt", mod.amt, 0.0f);
    }

    for (int i = 0; i < Instrument::numFx; ++i)
    {
        const auto& fx = inst.fx[(size_t) i];
        auto* e = root->createNewChildElement ("Fx");
        e->setAttribute ("i", i);
        e->setAttribute ("type", fx.type);

        // fxNames has four entries, so fx.p must not grow beyond four without more names; the same
        // holds for the loop in fromXml.
        for (size_t k = 0; k < fx.p.size(); ++k)
            putFloat (*e, fxNames[k], fx.p[k], 0.5f);
    }

    for (int i = 0; i < Instrument::numLayers; ++i)
    {
        const auto& l = inst.layers[(size_t) i];
        auto* e = root->createNewChildElement ("Layer");
        e->setAttribute ("i", i);
        e->setAttribute ("name", l.name);
        e->setAttribute ("mode", l.mode);
        putBool (*e, "oneShot", l.oneShot);
        putFloat (*e, "speed", l.speed, 1.0f);
        putBool (*e, "sync", l.sync);
        putFloat (*e, "grain", l.grain, 60.0f);
        e->setAttribute ("semi", l.semi);
        putFloat (*e, "fine", l.fine, 0.0f);
        putFloat (*e, "pan", l.pan, 0.0f);
        e->setAttribute ("filter", l.filter);
        putFloat (*e, "cutoff", l.cutoff, 20000.0f);
        putFloat (*e, "res", l.res, 0.1f);
        putFloat (*e, "fEnv", l.fEnv, 0.0f);
        putFloat (*e, "keyTrack", l.keyTrack, 0.0f);
        putFloat (*e, "velCut", l.velCut, 0.0f);
        putEnv (*e, ampEnvNames, l.ampEnv, ampEnvMissing);
        putEnv (*e, filterEnvNames, l.filterEnv, filterEnvMissing);
        putFloat (*e, "velVol", l.velVol, 0.8f);
        e->setAttribute ("out", l.out);
        e->setAttribute ("rrMode", l.rrMode);
    }

    // Zones have no index: their order in the file is their order in the instrument.
    for (const auto& z : inst.zones)
    {
        // The stored path is taken from the sample, so a zone without one has nothing to be found
        // by later.
        if (z.sample == nullptr)
            continue;

        auto* e = root->createNewChildElement ("Zone");
        e->setAttribute ("layer", z.layer);
        // A relative path written here resolves only if fromXml is later given the folder the file
        // is in as its base folder.
        e->setAttribute ("sample", pathFor (*z.sample, target, renames));
        e->setAttribute ("lo", z.lo);
        e->setAttribute ("hi", z.hi);
        e->setAttribute ("lovel", z.lovel);
        e->setAttribute ("hivel", z.hivel);
        e->setAttribute ("root", z.root);
        putFloat (*e, "tune", z.tune, 0.0f);
        putFloat (*e, "gain", z.gain, 0.0f);
        putFloat (*e, "pan", z.pan, 0.0f);
        e->setAttribute ("start", z.start);
        e->setAttribute ("end", z.end);
        e->setAttribute ("loop", z.loop);
        e->setAttribute ("ls", z.ls);
        e->setAttribute ("le", z.le);
        e->setAttribute ("xfade", z.xfade);
        putBool (*e, "rev", z.rev);
        e->setAttribute ("rr", z.rr);
    }

    return root;
}

//==============================================================================
bool fromXml (const juce::XmlElement& xml, Instrument& target, const SampleLoader& loader,
              const juce::File& baseFolder)
{
    if (! hasTag (xml, rootTag))
        return false;

    // Everything is read into a local instrument, so `target` keeps its old contents while the
    // loader runs and until the last child has been read.
    Instrument inst;
    const Attributes root { xml };
    inst.name = root.text ("name", "New Instrument");
    inst.poly = root.integer ("poly", 32, 1, 64);
    inst.bend = root.integer ("bend", 2, 0, 48);
    inst.mono = root.flag ("mono", false);
    inst.legato = root.flag ("legato", false);
    inst.mpe = root.flag ("mpe", false);
    inst.glide = root.real ("glide", 0.0f, 0.0f, 5.0f);

    // Children with other tags fit no branch and are passed over. When two elements of one kind
    // have the same index, the later one wins.
    for (auto* child : xml.getChildIterator())
    {
        const Attributes a { *child };

        if (hasTag (*child, "Macro"))
        {
            const int i = a.index();

            // This turns away the -1 that index() gives for an absent "i" as well as numbers from
            // numMacros up; the cast to size_t relies on it. The other numbered slots are guarded
            // in the same way.
            if (juce::isPositiveAndBelow (i, Instrument::numMacros))
                inst.macroNames[(size_t) i] = a.text ("name", inst.macroNames[(size_t) i]);
        }
        else if (hasTag (*child, "Lfo"))
        {
            const int i = a.index();

            if (juce::isPositiveAndBelow (i, Instrument::numLfos))
            {
                auto& lfo = inst.lfos[(size_t) i];
                lfo.shape = a.integer ("shape", lfoshape::sine, 0, lfoshape::count - 1);
                lfo.rate = a.real ("rate", 2.0f, 0.01f, 40.0f);
                lfo.sync = a.integer ("sync", 0, 0, 9);
                lfo.retrig = a.flag ("retrig", true);
            }
        }
        else if (hasTag (*child, "ModEnv"))
        {
            inst.modEnv = a.env (modEnvNames, modEnvMissing);
        }
        else if (hasTag (*child, "Mod"))
        {
            const int i = a.index();

            if (juce::isPositiveAndBelow (i, Instrument::numMods))
            {
                auto& mod = inst.mods[(size_t) i];
                mod.src = a.integer ("src", modsrc::none, 0, modsrc::count - 1);
                mod.dst = a.integer ("dst", moddst::none, 0, moddst::count - 1);
                mod.amt = a.real ("amt", 0.0f, -1.0f, 1.0f);
            }
        }
        else if (hasTag (*child, "Fx"))
        {
            const int i = a.index();

            if (juce::isPositiveAndBelow (i, Instrument::numFx))
            {
                auto& fx = inst.fx[(size_t) i];
                // An absent type reads as -1, which is also the lower limit; 30 would become 21.
                fx.type = a.integer ("type", -1, -1, 21);

                for (size_t k = 0; k < fx.p.size(); ++k)
                    fx.p[k] = a.real (fxNames[k], 0.5f, 0.0f, 1.0f);
            }
        }
        else if (hasTag (*child, "Layer"))
        {
            const int i = a.index();

            // The layer is replaced whole: attributes left out take the missing values of
            // readLayer, not those of an earlier element with the same index.
            if (juce::isPositiveAndBelow (i, Instrument::numLayers))
                inst.layers[(size_t) i] = readLayer (a);
        }
        else if (hasTag (*child, "Zone"))
        {
            // Without a loader there is no sample for any zone, so the zones are dropped while the
            // other settings are still read.
            auto sample = loader != nullptr ? loader (resolvedPath (a.text ("sample", {}), baseFolder)) : SamplePtr();

            if (sample == nullptr)
                continue;

            // A placeholder has no frames; its zone keeps the positions written for it.
            const int frames = sample->missing ? std::numeric_limits<int>::max() : sample->frames();
            // `frames` has to be worked out before this line, which gives the sample away. For a
            // placeholder it is the largest int, so a start of 5000 stays 5000; against a real
            // sample of 1000 frames it would become 1000.
            inst.zones.push_back (readZone (a, std::move (sample), frames));
        }
    }

    target = std::move (inst);
    return true;
}

} // namespace smp
