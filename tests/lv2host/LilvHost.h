#pragma once

// A small LV2 host on lilv, as a host application would drive the plug-in:
// it loads the bundle, instantiates the plug-in with the features it asks for,
// feeds each block an atom sequence of MIDI and parameter changes, reads the
// audio outputs, and saves and restores state. Everything runs on the calling
// thread, which thereby plays the host's main and audio threads at once.

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lv2host
{

// URI <-> URID, safe to call from any thread (the plug-in maps from its own).
class UridMap
{
public:
    UridMap();

    LV2_URID map (const std::string& uri);
    const char* unmap (LV2_URID urid);

    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};

private:
    std::mutex lock;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::unique_ptr<std::string>> uris;
};

// One event of a block: MIDI bytes, or a parameter set to a value in its own units.
struct Event
{
    int frame = 0;
    std::vector<std::uint8_t> midi;
    std::string parameter;
    float value = 0.0f;

    static Event noteOn (int frame, int note, int velocity);
    static Event noteOff (int frame, int note);
    static Event set (int frame, const std::string& parameterId, float value);
};

class Host;

class Instance
{
public:
    Instance (Host& host, double sampleRate, int maxBlock);
    ~Instance();

    bool valid() const { return instance != nullptr; }

    // Runs one block of `frames` (at most maxBlock) with the events; gives
    // the RMS of the main output's two channels together.
    float run (int frames, const std::vector<Event>& events = {});

    // The RMS over `blocks` blocks of silence in.
    float runSilent (int blocks, int frames);

    LilvState* saveState();
    void restoreState (const LilvState* state);

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

private:
    struct Port
    {
        enum Kind { audioOut, atomIn, atomOut, controlIn, controlOut, other } kind = other;
        std::string symbol;
        std::vector<float> audio;
        std::vector<std::uint64_t> atoms;   // 8-byte aligned, as atoms must be
        float control = 0.0f;
    };

    void fillInput (Port& port, const std::vector<Event>& events);

    static const void* portValue (const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, std::uint32_t size, std::uint32_t type);

    Host& host;
    int maxBlock;
    std::vector<Port> ports;
    LilvInstance* instance = nullptr;
};

class Host
{
public:
    // `bundle` is the bundle folder (with a trailing slash).
    Host (const std::string& bundle, const std::string& pluginUri);
    ~Host();

    const LilvPlugin* plugin() const { return found; }
    LilvWorld* lilvWorld() const { return world; }
    const LV2_Feature* const* features() const { return featureList.data(); }

    UridMap urids;
    std::string pluginUri;
    const int maxBlock = 512;

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* found = nullptr;

    std::int32_t blockLength = maxBlock;
    std::int32_t sequenceSize = 16384;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<const LV2_Feature*> featureList;
};

} // namespace lv2host
