/*
 * Hands the JUCE plugin wrapper a new processor to own.
 */
#include "processor/SampProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SampleQuarnProcessor();
}
