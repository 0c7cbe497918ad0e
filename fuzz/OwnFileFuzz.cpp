#include "FuzzSupport.h"

#include "model/ImportText.h"
#include "model/InstrumentFile.h"
#include "model/XmlGuard.h"

// An own instrument file, read as opening one reads it: the whole text, the
// guarded parse, then the instrument with its zones and their samples.

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    morvin_fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto file = morvin_fuzz::writeInput (data, size, "input.morvinsampler");
    juce::String text, error;

    if (! smp::readImportText (file, text, error))
        return 0;

    if (const auto xml = smp::parseXmlText (text))
    {
        smp::Instrument instrument;

        if (smp::fromXml (*xml, instrument, morvin_fuzz::stubSample, file.getParentDirectory()))
            (void) smp::toXml (instrument, file);   // what was read can be written again
    }

    return 0;
}
