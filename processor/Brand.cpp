/*
 * Works out settings paths from the environment and the disk on each call, so an answer can change
 * as files appear.
 */
#include "processor/Brand.h"

namespace qw::brand
{

juce::File appDataFolder()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    // A relative value is ignored, since it would hang on the host's working directory.
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File ("~/.config");
}

juce::File appDataFile (const juce::String& name, const juce::String& legacyName)
{
    const auto base = appDataFolder();
    const auto primary = base.getChildFile ("Halden").getChildFile (name);
    const auto legacy = base.getChildFile ("Pellmark").getChildFile (legacyName);

    // Once the newer file exists, the older one is ignored.
    if (legacy.existsAsFile() && ! primary.existsAsFile())
        return legacy;

    return primary;
}

} // namespace qw::brand
