#pragma once

// A choice box: shows the current choice and opens a pop-up list on a press.

#include "editor/Ctx.h"
#include "editor/Refreshable.h"
#include "editor/TextLine.h"

#include <functional>

namespace smpui
{

class Pick : public juce::Component, public Refreshable
{
public:
    using Items = std::function<juce::StringArray()>;
    using Getter = std::function<int()>;
    using Setter = std::function<void (int)>;

    Pick (Ctx& c, const juce::String& caption, Items items, Getter get, Setter set, const juce::String& help);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void refresh() override;

    // The pop-up list: item id i + 1 for every non-empty choice i, the current one ticked.
    juce::PopupMenu buildMenu() const;
    // Acts on the id the list returned; 0 (dismissed) does nothing.
    void chosen (int result);

    bool compact = false;
    int columns = 1;

    Ctx& ctx;
    juce::String caption;
    juce::String text;
    Items items;
    Getter get;
    Setter set;

private:
    TextLine captionLine, valueLine;
};

} // namespace smpui
