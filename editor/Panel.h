#pragma once

// A component that owns a group of controls and refreshes them: the pages and
// the quick-control column derive from it.

#include "editor/Ctx.h"
#include "editor/Refreshable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace smpui
{

class Panel : public juce::Component
{
public:
    explicit Panel (Ctx& c) : ctx (&c) {}

    // Re-reads every control in the order they were added.
    virtual void refreshAll()
    {
        for (auto* r : refreshables)
            r->refresh();
    }

    // Creates a control of type T with the panel's context and `args`, owns it,
    // shows it at `bounds` and registers it for refresh.
    template <typename T, typename... Args>
    T* add (juce::Rectangle<int> bounds, Args&&... args)
    {
        auto* c = new T (*ctx, std::forward<Args> (args)...);
        items.add (c);
        addAndMakeVisible (c);
        c->setBounds (bounds);
        refreshables.add (c);
        return c;
    }

    Ctx* ctx;
    juce::OwnedArray<juce::Component> items;
    juce::Array<Refreshable*> refreshables;
};

} // namespace smpui
