#pragma once

// Parsing XML text that came from outside (a host's state block, a file).
// The framework's parser and XmlElement's destructor recurse once per level
// of nesting, so a small hostile document nested deeply enough overflows the
// stack; a document type declaration brings entity expansion with it; and a
// processing instruction inside an element sends the parser round for ever.
// None of them ever occurs in the documents this program writes.

#include <juce_core/juce_core.h>

#include <memory>

namespace smp
{

constexpr int maxXmlDepth = 64;

// The elements of `text` nest at most `maxDepth` deep, it holds no "<!"
// declaration other than comments and CDATA sections, no "<?" after its
// prolog, and no comment, section, tag or quoted value left open.
bool xmlIsTame (const juce::String& text, int maxDepth = maxXmlDepth);

// The document element of `text`, or null when it is not tame, not well
// formed or cut short.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

} // namespace smp
