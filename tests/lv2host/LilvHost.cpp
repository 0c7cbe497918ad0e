/*
 * Loads an LV2 bundle through lilv, creates plug-in instances from it and plays them one block at
 * a time. An instance owns a buffer for each port it drives and connects these once. Each run then
 * rewrites the inputs, primes the outputs, calls the plug-in and measures the level of what came
 * out. Ports, events, options and saved state share the host's one URID map, so an id means the
 * same URI in all of them. An instance keeps a reference to its host, which must outlive it.
 */
#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lv2host
{

//==============================================================================
UridMap::UridMap()
{
    // Both features carry the raw address of this map, so it has to stay where it was built; the
    // mutex member already rules out copying and moving.
    mapFeature.handle = this;
    mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
    unmapFeature.handle = this;
    unmapFeature.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*> (h)->unmap (urid); };
}

LV2_URID UridMap::map (const std::string& uri)
{
    const std::lock_guard<std::mutex> l (lock);

    if (const auto it = ids.find (uri); it != ids.end())
        return it->second;

    // Each string has its own heap block, so a pointer handed out by unmap stays valid when the
    // vector grows. The id is the size after the push: the first URI gets 1, and 0 stays free to
    // mean no URID.
    uris.push_back (std::make_unique<std::string> (uri));
    const auto id = (LV2_URID) uris.size();
    ids.emplace (uri, id);
    return id;
}

const char* UridMap::unmap (LV2_URID urid)
{
    const std::lock_guard<std::mutex> l (lock);
    // Id 1 is element 0. Zero and ids not yet given out yield null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
}

//==============================================================================
Event Event::noteOn (int frame, int note, int velocity)
{
    Event e;
    e.frame = frame;
    // 0x90 is a note-on on the first MIDI channel. Note and velocity are narrowed to a byte as
    // they are, so callers keep them within 0 to 127.
    e.midi = { 0x90, (std::uint8_t) note, (std::uint8_t) velocity };
    return e;
}

Event Event::noteOff (int frame, int note)
{
    Event e;
    e.frame = frame;
    e.midi = { 0x80, (std::uint8_t) note, 0 };
    return e;
}

Event Event::set (int frame, const std::string& parameterId, float value)
{
    // The MIDI bytes stay empty, which is how fillInput recognises a parameter change.
    Event e;
    e.frame = frame;
    e.parameter = parameterId;
    e.value = value;
    return e;
}

//==============================================================================
Host::Host (const std::string& bundle, const std::string& uri)
    : pluginUri (uri), world (lilv_world_new())
{
    LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, bundle.c_str());
    lilv_world_load_bundle (world, bundleUri);
    lilv_node_free (bundleUri);

    LilvNode* wanted = lilv_new_uri (world, uri.c_str());
    // The plug-in belongs to the world, so only the lookup node is freed here. An unknown URI
    // leaves null, which the Instance constructor checks for.
    found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), wanted);
    lilv_node_free (wanted);

    const auto intType = urids.map (LV2_ATOM__Int);
    // The options point at members of this host rather than holding values, so those members must
    // live as long as any instance. The zeroed entry ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (std::int32_t), intType, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    mapFeature = { LV2_URID__map, &urids.mapFeature };
    unmapFeature = { LV2_URID__unmap, &urids.unmapFeature };
    // Takes the address of the vector's storage, so the options must be complete by now and not
    // grow later.
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    featureList = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
}

Host::~Host()
{
    lilv_world_free (world);
}

//==============================================================================
Instance::Instance (Host& h, double sampleRate, int maximumBlock)
    : host (h), maxBlock (maximumBlock)
{
    // Leaves the instance null, so valid() is false and run returns 0.
    if (host.plugin() == nullptr)
        return;

    auto* world = host.lilvWorld();
    const auto* plugin = host.plugin();
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);

    const auto count = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (count, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    // Sized once, before any address is taken: control ports are connected to a float inside these
    // elements, and a later resize would move it.
    ports.resize (count);

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* p = lilv_plugin_get_port_by_index (plugin, i);
        auto& port = ports[i];
        port.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, p));
        const bool input = lilv_port_is_a (plugin, p, inputClass);

        if (lilv_port_is_a (plugin, p, audioClass) && ! input)
        {
            port.kind = Port::audioOut;
            port.audio.assign ((size_t) maxBlock, 0.0f);
        }
        else if (lilv_port_is_a (plugin, p, atomClass))
        {
            port.kind = input ? Port::atomIn : Port::atomOut;
            // 16384 bytes make 2048 words of 8 bytes, matching the sequence size the host
            // announces in its options.
            port.atoms.assign (16384 / sizeof (std::uint64_t), 0);
        }
        else if (lilv_port_is_a (plugin, p, controlClass))
        {
            port.kind = input ? Port::controlIn : Port::controlOut;
            // lilv reports NaN for a port without a default; such a port starts at 0.
            port.control = std::isfinite (defaults[i]) ? defaults[i] : 0.0f;
        }
    }

    lilv_node_free (audioClass);
    lilv_node_free (atomClass);
    lilv_node_free (controlClass);
    lilv_node_free (inputClass);

    instance = lilv_plugin_instantiate (plugin, sampleRate, host.features());

    if (instance == nullptr)
        return;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto& port = ports[i];
        void* data = nullptr;

        switch (port.kind)
        {
            case Port::audioOut:   data = port.audio.data(); break;
            case Port::atomIn:
            case Port::atomOut:    data = port.atoms.data(); break;
            case Port::controlIn:
            case Port::controlOut: data = &port.control; break;
            case Port::other:      break;
        }

        // The plug-in keeps these pointers for its whole life, so later code changes only the
        // contents of the buffers. A port of kind other is connected to null.
        lilv_instance_connect_port (instance, i, data);
    }

    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

// Events are written in the order given, without sorting, so the caller passes them by rising
// frame.
void Instance::fillInput (Port& port, const std::vector<Event>& events)
{
    auto& urids = host.urids;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (port.atoms.data()),
                               port.atoms.size() * sizeof (std::uint64_t));

    LV2_Atom_Forge_Frame sequence;
    // Unit 0 stamps events in frames. While the sequence frame is open, each write also adds to
    // the size in its header.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& e : events)
    {
        lv2_atom_forge_frame_time (&forge, e.frame);

        if (! e.midi.empty())
        {
            // The header states the unpadded size and the write pads to 8 bytes: a 3-byte note
            // takes 8 for the time, 8 for the header and 8 for the data, 24 in all.
            lv2_atom_forge_atom (&forge, (std::uint32_t) e.midi.size(), urids.map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, e.midi.data(), (std::uint32_t) e.midi.size());
        }
        else
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            // The property is the plug-in's URI, a colon and the parameter id, so "volume" becomes
            // the plug-in URI followed by ":volume".
            lv2_atom_forge_urid (&forge, urids.map (host.pluginUri + ":" + e.parameter));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, e.value);
            // Closes the object before the next event, whose bytes would otherwise count towards
            // this object's size.
            lv2_atom_forge_pop (&forge, &object);
        }
    }

    lv2_atom_forge_pop (&forge, &sequence);
}

float Instance::run (int frames, const std::vector<Event>& events)
{
    if (instance == nullptr)
        return 0.0f;

    // The buffers hold maxBlock samples: with 512, a request for 600 runs 512 and one for 0 runs
    // 1.
    frames = std::clamp (frames, 1, maxBlock);

    for (auto& port : ports)
    {
        if (port.kind == Port::atomIn)
        {
            // Rewritten even without events, since the last block's sequence would otherwise be
            // played again.
            fillInput (port, events);
        }
        else if (port.kind == Port::atomOut)
        {
            // An output sequence starts as an empty chunk of the buffer's capacity.
            auto* atom = reinterpret_cast<LV2_Atom*> (port.atoms.data());
            // The size leaves out the 8-byte atom header: 16384 - 8 = 16376. It is set before each
            // run because the plug-in writes its own sequence over it.
            atom->size = (std::uint32_t) (port.atoms.size() * sizeof (std::uint64_t) - sizeof (LV2_Atom));
            atom->type = host.urids.map (LV2_ATOM__Chunk);
        }
        else if (port.kind == Port::audioOut)
        {
            std::fill (port.audio.begin(), port.audio.end(), 1.0e9f);   // whatever is not written shows
        }
    }

    lilv_instance_run (instance, (std::uint32_t) frames);

    double sum = 0.0;
    int channels = 0;

    for (auto& port : ports)
    {
        // Only the first two audio outputs count towards the level.
        if (port.kind != Port::audioOut || channels == 2)
            continue;

        for (int i = 0; i < frames; ++i)
            sum += (double) port.audio[(size_t) i] * port.audio[(size_t) i];

        ++channels;
    }

    // Squares are averaged over both channels: over 256 frames, a constant 0.5 on one and silence
    // on the other give sqrt (64 / 512), about 0.35.
    return channels > 0 ? (float) std::sqrt (sum / (double) (frames * channels)) : 0.0f;
}

float Instance::runSilent (int blocks, int frames)
{
    double sum = 0.0;

    for (int b = 0; b < blocks; ++b)
    {
        const float r = run (frames);
        // Blocks are equally long, so averaging their squared levels gives the level of the whole
        // stretch: 0.6 and 0.8 give sqrt (1.0 / 2), about 0.71.
        sum += (double) r * r;
    }

    return blocks > 0 ? (float) std::sqrt (sum / blocks) : 0.0f;
}

//==============================================================================
const void* Instance::portValue (const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type)
{
    auto* me = static_cast<Instance*> (self);

    for (auto& port : me->ports)
    {
        if (port.kind == Port::controlIn && port.symbol == symbol)
        {
            *size = sizeof (float);
            *type = me->host.urids.map (LV2_ATOM__Float);
            return &port.control;
        }
    }

    *size = 0;
    *type = 0;
    return nullptr;
}

void Instance::setPortValue (const char* symbol, void* self, const void* value, std::uint32_t size, std::uint32_t type)
{
    auto* me = static_cast<Instance*> (self);

    // Anything but a single float is ignored and the port keeps its value. A float that is
    // accepted lands in the connected variable, so the plug-in reads it on its next run.
    if (size != sizeof (float) || type != me->host.urids.map (LV2_ATOM__Float))
        return;

    for (auto& port : me->ports)
        if (port.kind == Port::controlIn && port.symbol == symbol)
            std::memcpy (&port.control, value, sizeof (float));
}

LilvState* Instance::saveState()
{
    if (instance == nullptr)
        return nullptr;

    // Control values are collected through portValue. The four nulls are directories for files,
    // none of which are used here. The caller owns the result and frees it with lilv_state_free.
    return lilv_state_new_from_instance (host.plugin(), instance, &host.urids.mapFeature,
                                         nullptr, nullptr, nullptr, nullptr,
                                         &Instance::portValue, this, 0, host.features());
}

void Instance::restoreState (const LilvState* state)
{
    // A null state, as saveState gives without an instance, changes nothing.
    if (instance != nullptr && state != nullptr)
        lilv_state_restore (state, instance, &Instance::setPortValue, this, 0, host.features());
}

} // namespace lv2host
