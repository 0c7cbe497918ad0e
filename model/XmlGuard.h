#pragma once

// Parsing XML text that came from outside (a host's state block, a file).
// The framework's parser and XmlElement's destructor recurse once per level
// of nesting, so a small hostile document nested deeply enough overflows the
// stack; and a document type declaration brings entity expansion with it.
// Neither ever occurs in the documents this program writes.

#include <juce_core/juce_core.h>

#include <memory>

namespace smp
{

constexpr int maxXmlDepth = 64;

// The elements of `text` nest at most `maxDepth` deep and it holds no "<!"
// declaration other than comments and CDATA sections.
bool xmlIsTame (const juce::String& text, int maxDepth = maxXmlDepth);

// The document element of `text`, or null when it is not tame, not well
// formed or cut short.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

} // namespace smp
