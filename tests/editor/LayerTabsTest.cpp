/*
 * Drives the layer tab strip of a running editor with simulated mouse input and checks what
 * reaches the processor: mute, solo, chosen layer, selection, revision and undo steps. The fixture
 * loads zones on layers 0, 1 and 3, and the tests press, double-click or call the menu handler
 * directly, then read the processor back. Prompts and menus answer asynchronously, so tests wait
 * for them before checking. Pixel positions assume a strip 808 wide, split into eight tabs of 101.
 * The tests at the end check caption widths and the painted colours.
 */
#include "EditorTestKit.h"

#include "editor/LayerColour.h"

namespace
{
    using namespace edtest;
    using Spot = smpui::LayerTabs::Spot;

    smp::Zone zoneOn (int layer, int lo, int hi)
    {
        smp::Zone z;
        z.layer = layer;
        z.lo = lo;
        z.hi = hi;
        z.root = lo;
        return z;
    }

    // Layers count from 0 in the tests but from 1 in the parameter ids, so layer 0 reads "lmute1".
    // The parameter is a float, hence the comparison with 0.5.
    bool muted (SampleQuarnProcessor& p, int layer)
    {
        return p.apvts.getRawParameterValue ("lmute" + juce::String (layer + 1))->load() > 0.5f;
    }

    // Solo lives in a bit mask, one bit per layer: a mask of 2 means that layer 1 alone is soloed.
    bool soloed (SampleQuarnProcessor& p, int layer)
    {
        return (p.soloMask.load() >> layer) & 1u;
    }

    // Closes any menu the press opened; true when there was one.
    bool closeMenus()
    {
        const bool any = juce::PopupMenu::dismissAllActiveMenus();
        waitFor ([] { return false; }, 30);   // lets the dismissed callbacks run
        return any;
    }

    // Finds an open text prompt among the modal components, front one first. Null means that none
    // is open, which some tests expect.
    juce::AlertWindow* prompt()
    {
        auto* mcm = juce::ModalComponentManager::getInstance();
        for (int i = 0; i < mcm->getNumModalComponents(); ++i)
            if (auto* w = dynamic_cast<juce::AlertWindow*> (mcm->getModalComponent (i)))
                return w;
        return nullptr;
    }

    struct Tabs : ::testing::Test
    {
        Tabs()
        {
            // Zones of layers 0 and 1 alternate, so removing one layer has to keep the order of
            // the rest. Layer 1 gets a name, cutoff and one-shot flag that differ from the
            // defaults, which makes a reset visible.
            smp::Instrument i;
            i.zones = { zoneOn (0, 0, 10), zoneOn (1, 20, 30), zoneOn (0, 40, 50), zoneOn (1, 60, 70), zoneOn (3, 80, 90) };
            i.layers[1].name = "Strings";
            i.layers[1].cutoff = 800.0f;
            i.layers[1].oneShot = true;
            rig.setInstrument (i);
        }

        smpui::LayerTabs& tabs() { return rig.root().layerTabs; }

        Rig rig;
    };
}

TEST (LayerColour, GivesEachLayerItsColourAndClampsTheIndex)
{
    const struct { int layer; juce::uint32 argb; } cases[] {
        { 0, 0xFFFF6A1A }, { 1, 0xFF2F80ED }, { 2, 0xFF27AE60 }, { 3, 0xFF9B51E0 },
        { 4, 0xFF00A8A8 }, { 5, 0xFFEB5757 }, { 6, 0xFFD9A400 }, { 7, 0xFF6B7A99 },
        { -1, 0xFFFF6A1A }, { -1000, 0xFFFF6A1A }, { 8, 0xFF6B7A99 }, { 1000, 0xFF6B7A99 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (smpui::layerColour (c.layer).getARGB(), c.argb) << "layer " << c.layer;
}

TEST_F (Tabs, MuteAndSoloBoxesReactOnlyInsideTheirSquares)
{
    ASSERT_EQ (tabs().getWidth(), 808);

    // Tab 0 ends at 101, tab 7 at 808: M spans r-37..r-22, S r-20..r-5, rows 4..18.
    const struct { int x, y; Spot spot; } cases[] {
        { 64, 4, Spot::mute },   { 79, 18, Spot::mute },  { 63, 10, Spot::tab },  { 80, 10, Spot::tab },
        { 81, 10, Spot::solo },  { 96, 4, Spot::solo },   { 97, 10, Spot::tab },
        { 70, 3, Spot::tab },    { 70, 19, Spot::tab },   { 90, 19, Spot::tab },  { 90, 18, Spot::solo },
        { 771, 10, Spot::mute }, { 803, 10, Spot::solo }, { 804, 10, Spot::tab }, { 770, 10, Spot::tab },
    };

    auto& p = rig.processor;
    const auto steps = p.undoStack.size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        // 808 / 8 is 101 pixels a tab, so x 64 falls on tab 0 and x 771 on tab 7.
        const int t = smpui::LayerTabs::tabAt (c.x, 808);
        EXPECT_EQ (smpui::LayerTabs::spotAt (c.x, c.y, 808), c.spot);

        // Start from a layer other than the one pressed and from a filled selection; otherwise a
        // press that changes them would look like one that doesn't.
        p.currentLayer = t == 0 ? 5 : 0;
        p.selection = { 1 };
        // Mute and solo carry over from case to case: the press at 64,4 mutes layer 0 and the one
        // at 79,18 unmutes it. The checks therefore compare with the state before the press, and
        // != flips it just when the box was hit.
        const bool wasMuted = muted (p, t), wasSoloed = soloed (p, t);
        const int revision = p.revision.load();

        press (tabs(), (float) c.x, (float) c.y);

        EXPECT_EQ (muted (p, t), wasMuted != (c.spot == Spot::mute));
        EXPECT_EQ (soloed (p, t), wasSoloed != (c.spot == Spot::solo));
        // Boxes leave the layer choice alone; mute and solo are not instrument changes.
        EXPECT_EQ (p.currentLayer, c.spot == Spot::tab ? t : (t == 0 ? 5 : 0));
        EXPECT_EQ (p.selection.empty(), c.spot == Spot::tab);
        EXPECT_EQ (p.revision.load(), revision);
    }
    EXPECT_EQ (p.undoStack.size(), steps);
}

TEST_F (Tabs, ARightClickOnABoxTogglesItAndOpensNoMenu)
{
    auto& p = rig.processor;

    press (tabs(), 70.0f, 10.0f, right);
    EXPECT_TRUE (muted (p, 0));
    EXPECT_FALSE (closeMenus());

    // Ctrl with the left button is the popup click on macOS. Tab 1 ends at 202, so its S box spans
    // 182 to 197 and x 186 lies inside.
    press (tabs(), 101.0f + 85.0f, 10.0f, ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier));
    EXPECT_TRUE (soloed (p, 1));
    EXPECT_FALSE (closeMenus());

    // The same click on the tab's body opens its menu and chooses the layer.
    press (tabs(), 101.0f + 30.0f, 25.0f, right);
    EXPECT_EQ (p.currentLayer, 1);
    EXPECT_TRUE (closeMenus());
}

TEST_F (Tabs, ADoubleClickNamesTheLayerButNotOnItsBoxes)
{
    auto& p = rig.processor;

    doubleClick (tabs(), 70.0f, 10.0f);
    EXPECT_EQ (prompt(), nullptr);
    EXPECT_FALSE (muted (p, 0));   // two presses: on, then off again

    doubleClick (tabs(), 101.0f + 85.0f, 10.0f);
    EXPECT_EQ (prompt(), nullptr);

    // y 25 is below the boxes, which end at row 18, so this lands on the tab's body.
    doubleClick (tabs(), 101.0f + 30.0f, 25.0f);
    auto* w = prompt();
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getTextEditorContents ("t"), "Strings");

    w->getTextEditor ("t")->setText ("  Low strings ");
    // 1 is the result that accepts the prompt, 0 the one that cancels it. The answer arrives
    // through a callback later, so the new name has to be waited for; its outer spaces are
    // trimmed.
    w->exitModalState (1);
    EXPECT_TRUE (waitFor ([&] { return p.current->layers[1].name == "Low strings"; }));

    // An empty name clears it; Cancel changes nothing.
    tabs().rename (1);
    ASSERT_NE (prompt(), nullptr);
    prompt()->getTextEditor ("t")->setText ("   ");
    prompt()->exitModalState (1);
    EXPECT_TRUE (waitFor ([&] { return p.current->layers[1].name.isEmpty(); }));

    const auto steps = p.undoStack.size();
    tabs().rename (1);
    ASSERT_NE (prompt(), nullptr);
    prompt()->getTextEditor ("t")->setText ("Never");
    prompt()->exitModalState (0);
    // Gives a cancelled prompt's callback time to run, so that the checks below would notice a
    // change made late.
    waitFor ([] { return false; }, 50);
    EXPECT_EQ (p.undoStack.size(), steps);
    EXPECT_TRUE (p.current->layers[1].name.isEmpty());
}

TEST_F (Tabs, EmptyThisLayerIsOneUndoStep)
{
    auto& p = rig.processor;
    const auto before = p.current;

    press (tabs(), 101.0f + 30.0f, 25.0f, right);
    ASSERT_TRUE (closeMenus());
    // Set after the press, because pressing the tab's body clears the selection. Emptying layer 1
    // renumbers the zones: index 2 would then name the zone at key 80 instead of the one at 40, so
    // the selection must end up empty.
    p.selection = { 0, 2 };

    const auto steps = p.undoStack.size();
    tabs().menuChosen (1, smpui::LayerTabs::menuEmpty);

    ASSERT_EQ (p.current->zones.size(), 3u);
    EXPECT_EQ (p.current->zones[0].lo, 0);
    EXPECT_EQ (p.current->zones[1].lo, 40);
    EXPECT_EQ (p.current->zones[2].lo, 80);
    EXPECT_TRUE (p.current->layers[1].name.isEmpty());
    EXPECT_FLOAT_EQ (p.current->layers[1].cutoff, 20000.0f);
    EXPECT_FALSE (p.current->layers[1].oneShot);
    EXPECT_EQ (p.current->layers[0].name, before->layers[0].name);
    EXPECT_TRUE (p.selection.empty());
    EXPECT_EQ (p.undoStack.size(), steps + 1);

    p.undo();
    // Compares pointers: undo brings back the same instrument object, not an equal copy.
    EXPECT_EQ (p.current, before);
}

TEST_F (Tabs, TheMenuOffersEmptyingOnlyALayerWithZones)
{
    const auto enabled = [this] (int layer)
    {
        std::map<int, bool> items;
        // The menu needs a name of its own, since the iterator refers to it while stepping through
        // the items.
        const auto m = tabs().buildMenu (layer);
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            items[it.getItem().itemID] = it.getItem().isEnabled;
        return items;
    };

    EXPECT_TRUE (enabled (1)[smpui::LayerTabs::menuEmpty]);
    EXPECT_TRUE (enabled (3)[smpui::LayerTabs::menuEmpty]);
    EXPECT_FALSE (enabled (2)[smpui::LayerTabs::menuEmpty]);
    EXPECT_TRUE (enabled (2)[smpui::LayerTabs::menuRename]);

    const auto menu = tabs().buildMenu (6);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Rename layer G...");
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "Empty this layer");
}

TEST (TabsLayout, EmptyLayersAreNamedInFull)
{
    // The caption ends before the M box; "empty" and "Layer" fit on every tab.
    for (int t = 0; t < 8; ++t)
    {
        // The caption may reach the left edge of the M box and no further: 64 on tab 0, 165 on tab
        // 1.
        const auto area = smpui::LayerTabs::captionArea (t, 808, 34);
        const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + t));
        EXPECT_LE (area.getRight(), (float) ((t + 1) * 101 - 37)) << t;
        for (const auto& caption : { letter + "  empty", letter + "  Layer" })
            EXPECT_LE (smpui::LayerTabs::captionFont().getStringWidthFloat (caption), area.getWidth()) << caption;
    }
}

TEST (TabsPicture, LitBoxesAndTheChosenTab)
{
    for (bool dark : { false, true })
    {
        Rig rig (dark);
        auto& tabs = rig.root().layerTabs;
        auto& ctx = rig.ctx();

        press (tabs, 202.0f + 70.0f, 10.0f);    // M of C
        press (tabs, 505.0f + 85.0f, 10.0f);    // S of F
        // Set directly on the processor, so the editor has to be refreshed before the picture is
        // taken.
        rig.processor.currentLayer = 3;
        rig.root().refreshAll();
        keepPicture (tabs, dark ? "tabs-dark" : "tabs-light");

        const auto image = snapshot (tabs);
        // Box colours are read two pixels in from the box's top left corner, clear of the letter.
        EXPECT_EQ (image.getPixelAt (303 - 37 + 2, 6), ctx.warning);
        EXPECT_EQ (image.getPixelAt (606 - 20 + 2, 6), ctx.amber.darker (0.1f));
        EXPECT_EQ (image.getPixelAt (101 - 37 + 2, 6), ctx.button);       // unlit M of A
        EXPECT_EQ (image.getPixelAt (303 + 50, 33), smpui::layerColour (3));   // underline of D
        EXPECT_EQ (image.getPixelAt (303 + 50, 28), ctx.control);        // chosen tab's face
        EXPECT_EQ (image.getPixelAt (101 + 50, 28), ctx.panel);          // another tab's face
        EXPECT_EQ (image.getPixelAt (303 + 3, 17), smpui::layerColour (3));   // stripe, full colour
    }
}
