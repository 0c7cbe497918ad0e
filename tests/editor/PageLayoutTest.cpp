/*
 * Builds one editor and walks a table of panels, comparing each control's bounds with the panel's
 * area and with the controls after it. Failures inside the loops do not stop the test, so one run
 * reports every misplaced control.
 */
#include "EditorTestKit.h"
#include "PanelKit.h"

// The layer, modulation and effects pages and the quick-control column: every
// control lies inside its panel and no two controls cover each other.

namespace
{

struct Layout
{
    const char* name;
    // A function rather than a reference, because the table is set up before the test has built an
    // editor.
    smpui::Panel& (*panel) (smpui::Root&);
};

const Layout layouts[] {
    { "layer", [] (smpui::Root& r) -> smpui::Panel& { return *r.pages[1]; } },
    { "modulation", [] (smpui::Root& r) -> smpui::Panel& { return *r.pages[2]; } },
    { "effects", [] (smpui::Root& r) -> smpui::Panel& { return *r.pages[3]; } },
    { "quick", [] (smpui::Root& r) -> smpui::Panel& { return r.quick; } },
};

TEST (PageLayout, ControlsStayInsideTheirPanelAndApart)
{
    edtest::Rig rig;

    for (const auto& l : layouts)
    {
        auto& panel = l.panel (rig.root());
        const auto area = panel.getLocalBounds();
        // Without this, an empty panel would pass with nothing checked.
        ASSERT_GT (panel.items.size(), 0) << l.name;

        for (int i = 0; i < panel.items.size(); ++i)
        {
            const auto b = panel.items[i]->getBounds();
            EXPECT_TRUE (area.contains (b)) << l.name << ": " << edtest::captionOf (panel.items[i]) << " at " << b.toString();

            // Starting at i + 1 compares each pair once. Controls that only share an edge do not
            // intersect.
            for (int j = i + 1; j < panel.items.size(); ++j)
                EXPECT_FALSE (b.intersects (panel.items[j]->getBounds()))
                    << l.name << ": " << b.toString() << " and " << panel.items[j]->getBounds().toString();
        }
    }
}

} // namespace
