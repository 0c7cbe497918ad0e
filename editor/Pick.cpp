/*
 * Draws a choice box and runs its pop-up list. The box shows a cached text that refresh() derives
 * from the item list and the current index; paint() reads only that cache. A press builds the menu
 * afresh, and the answer arrives later in chosen(), which hands the index to the setter and
 * refreshes the text.
 */
#include "editor/Pick.h"

#include "editor/Fonts.h"

namespace smpui
{

Pick::Pick (Ctx& c, const juce::String& cap, Items i, Getter g, Setter s, const juce::String& help)
    : ctx (c), caption (cap), items (std::move (i)), get (std::move (g)), set (std::move (s))
{
    getProperties().set ("help", help);
}

juce::PopupMenu Pick::buildMenu() const
{
    const auto list = items();
    const int current = get();
    juce::PopupMenu menu;

    // Blank choices are skipped without renumbering: in "A", "", "C" the last one keeps id 3,
    // which chosen() turns back into index 2.
    for (int i = 0; i < list.size(); ++i)
        if (list[i].isNotEmpty())
            menu.addItem (i + 1, list[i], true, i == current);

    return menu;
}

void Pick::chosen (int result)
{
    if (result > 0)
    {
        set (result - 1);
        refresh();
    }
}

void Pick::mouseDown (const juce::MouseEvent&)
{
    const int maxColumns = columns >= 4 ? columns : 3;
    // The menu answers after this function has returned, when the box may already be deleted.
    juce::Component::SafePointer<Pick> safe (this);

    buildMenu().showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (this)
                                   .withMinimumNumColumns (columns)
                                   .withMaximumNumColumns (maxColumns),
                               [safe] (int result)
                               {
                                   if (safe != nullptr)
                                       safe->chosen (result);
                               });
}

void Pick::refresh()
{
    const auto list = items();
    const int n = list.size();
    // The inner jmax keeps the limits in order for an empty list: n = 0 gives i = 0, the test i <
    // n fails and the text becomes empty.
    const int i = juce::jlimit (0, juce::jmax (n - 1, 0), get());
    const auto t = i < n ? list[i] : juce::String();

    if (t != text)
    {
        text = t;
        repaint();
    }
}

void Pick::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (ctx.control);
    g.fillRoundedRectangle (box, 4.0f);

    auto rest = box;

    if (! compact)
    {
        const auto top = rest.removeFromTop (0.42f * box.getHeight());
        g.setColour (ctx.textDim);
        captionLine.draw (g, caption, fnt (9.5f, true), top, juce::Justification::centredBottom, false);
    }

    g.setColour (ctx.text);
    const float w = (float) getWidth();
    valueLine.draw (g, text, fnt (12.0f, true),
                    juce::Rectangle<float> (5.0f, rest.getY(), juce::jmax (0.0f, w - 10.0f), rest.getHeight()),
                    juce::Justification::centred, true);
}

} // namespace smpui
