/*
 * Drives the quick panel of a fully built editor and checks what each action leaves in the
 * processor's current instrument, its undo stack and its host parameters. Tests call a control's
 * set, a panel handler or a simulated mouse action, then refresh where they read back captions or
 * displayed text, and compare the undo stack's size before and after to tell recorded edits from
 * unrecorded ones. The pixel tests build their own rig per look and sample a picture of the whole
 * editor. The last test works on the real rename prompt and its keyboard focus.
 */
#include "EditorTestKit.h"
#include "PanelKit.h"
#include "PromptKit.h"

#include "editor/QuickPanel.h"
#include "model/Names.h"

namespace
{

struct QuickColumn : ::testing::Test
{
    // The first argument selects the dark look, so these tests run in the light one.
    edtest::Rig rig { false, true };
    smpui::QuickPanel& panel = rig.root().quick;

    // Tests compare this with an earlier reading, so steps recorded during setup don't matter.
    size_t steps() const { return rig.processor.undoStack.size(); }
    // Looks up the current instrument on each call, so a check after an edit reads the state as it
    // is then.
    const smp::Instrument& now() const { return *rig.processor.current; }

    // The texts and enabled states of a menu's items, separators left out.
    static std::vector<std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<juce::String, bool>> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                out.emplace_back (it.getItem().text, it.getItem().isEnabled);
        return out;
    }
};

TEST_F (QuickColumn, GlideBelowFourMillisecondsIsOff)
{
    struct Case { float set; float stored; const char* text; };
    // The cut-off is inclusive: 0.004 is kept, while 0.0039 is stored as exactly 0 and reads
    // "off". The unit changes too: 0.5 reads as 500 ms, but 2.0 reads in seconds.
    const Case cases[] { { 0.003f, 0.0f, "off" }, { 0.004f, 0.004f, "4.0 ms" }, { 0.5f, 0.5f, "500 ms" },
                         { 0.0039f, 0.0f, "off" }, { 2.0f, 2.0f, "2.00 s" } };

    for (const auto& c : cases)
    {
        panel.glide->set (c.set);
        panel.glide->refresh();
        EXPECT_FLOAT_EQ (now().glide, c.stored) << c.set;
        EXPECT_EQ (panel.glide->fmt (panel.glide->shown), juce::String (c.text)) << c.set;
    }
}

TEST_F (QuickColumn, TuneShowsTwoDecimalsAndASignAboveRounding)
{
    struct Case { float x; const char* text; };
    // The sign follows the rounded value, not the raw one: 0.005 rounds up to 0.01 and gets a
    // plus, while -0.004 rounds to zero and must not read "-0.00".
    const Case cases[] { { 0.0f, "0.00 st" }, { 0.004f, "0.00 st" }, { 0.005f, "+0.01 st" }, { 0.01f, "+0.01 st" },
                         { -0.5f, "-0.50 st" }, { -0.004f, "0.00 st" }, { 24.0f, "+24.00 st" } };

    auto& tune = *panel.quick[0];
    for (const auto& c : cases)
        EXPECT_EQ (tune.fmt (c.x), juce::String (c.text)) << c.x;

    // The other quick knobs show signed percentages, no sign on a zero.
    auto& tone = *panel.quick[1];
    // 0.004 is 0.4 percent, which rounds to 0 and so carries no plus sign.
    EXPECT_EQ (tone.fmt (0.004f), "0%");
    EXPECT_EQ (tone.fmt (-0.25f), "-25%");
    EXPECT_EQ (tone.fmt (0.5f), "+50%");
}

TEST_F (QuickColumn, MacroMenuListsWhatItMovesAndRemovesIt)
{
    smp::Instrument i;
    // A row holds source, destination and amount. Source 10 is the macro at index 0 and source 11
    // the one at index 1.
    i.mods[3] = { 10, 4, 0.5f };     // Macro 1 -> Filter Cutoff
    i.mods[5] = { 10, 0, 0.7f };     // Macro 1, no destination: not listed, but removed
    i.mods[7] = { 10, 2, -0.25f };   // Macro 1 -> Volume
    i.mods[9] = { 11, 4, 0.5f };     // Macro 2
    rig.setInstrument (i);

    // Entries follow row order, 3 before 7. The "moves" lines are disabled because they only
    // inform; they can't be chosen.
    const std::vector<std::pair<juce::String, bool>> listed {
        { "Rename this macro...", true },
        { "moves Filter Cutoff  +50%", false },
        { "moves Volume  -25%", false },
        { "Remove everything this macro moves", true },
    };
    EXPECT_EQ (itemsOf (panel.buildMacroMenu (0)), listed);

    const auto before = steps();
    panel.macroChosen (0, smpui::QuickPanel::removeId);
    // Three rows are cleared, yet a single undo step must cover them all.
    EXPECT_EQ (steps(), before + 1);
    for (int r : { 3, 5, 7 })
    {
        EXPECT_EQ (now().mods[(size_t) r].src, 0) << r;
        EXPECT_EQ (now().mods[(size_t) r].dst, 0) << r;
        EXPECT_FLOAT_EQ (now().mods[(size_t) r].amt, 0.0f) << r;
    }
    EXPECT_EQ (now().mods[9].src, 11) << "another macro's row stays";

    const std::vector<std::pair<juce::String, bool>> empty {
        { "Rename this macro...", true },
        { "Remove everything this macro moves", false },
    };
    // With no row left for this macro, the remove item stays in the menu but is disabled.
    EXPECT_EQ (itemsOf (panel.buildMacroMenu (0)), empty);

    // A JUCE pop-up menu reports 0 when it closes without a choice.
    panel.macroChosen (0, 0);
    EXPECT_EQ (steps(), before + 1) << "a dismissed menu does nothing";
}

TEST_F (QuickColumn, RenamingToBlanksKeepsTheOldName)
{
    const auto before = steps();
    // Index 2 is the macro whose default name is "Macro 3". A name that is empty once trimmed is
    // dropped without an undo step.
    panel.renameMacro (2, "   ");
    panel.renameMacro (2, "");
    EXPECT_EQ (now().macroNames[2], "Macro 3");
    EXPECT_EQ (steps(), before);

    panel.renameMacro (2, "  Space ");
    EXPECT_EQ (now().macroNames[2], "Space");
    EXPECT_EQ (steps(), before + 1);
    panel.refreshAll();
    EXPECT_EQ (panel.macros[2]->caption, "Space");
}

TEST_F (QuickColumn, VoicesAndBendStoreWholeNumbersInTheirRanges)
{
    // Values are rounded to whole numbers and kept in range: 61.7 stops at 60 and 0.4 rises to 1.
    // Halves go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14. 24.6 would round to 25,
    // but bend ends at 24.
    const struct { smpui::Val* box; float set; int smp::Instrument::* field; int stored; const char* text; } cases[] {
        { panel.voices, 61.7f, &smp::Instrument::poly, 60, "60" },
        { panel.voices, 0.4f, &smp::Instrument::poly, 1, "1" },
        { panel.voices, 12.5f, &smp::Instrument::poly, 12, "12" },
        { panel.voices, 13.5f, &smp::Instrument::poly, 14, "14" },
        { panel.bend, 24.6f, &smp::Instrument::bend, 24, "24 st" },
        { panel.bend, 6.4f, &smp::Instrument::bend, 6, "6 st" },
    };

    for (const auto& c : cases)
    {
        c.box->set (c.set);
        c.box->refresh();
        EXPECT_EQ (now().*c.field, c.stored) << c.set;
        EXPECT_EQ (c.box->text, juce::String (c.text)) << c.set;
    }
}

TEST_F (QuickColumn, SwitchesFlipTheirFieldInOneStep)
{
    for (auto* t : { panel.mono, panel.legato, panel.mpe })
    {
        const auto before = steps();
        edtest::press (*t, 5.0f, 5.0f);
        panel.refreshAll();
        EXPECT_TRUE (t->on) << t->caption;
        EXPECT_EQ (steps(), before + 1);
    }
    EXPECT_TRUE (now().mono && now().legato && now().mpe);

    // A second press turns legato off again and must leave its neighbour mono alone.
    edtest::press (*panel.legato, 5.0f, 5.0f);
    EXPECT_FALSE (now().legato);
    EXPECT_TRUE (now().mono);
}

TEST_F (QuickColumn, MacroKnobDragMovesTheHostParameterOutsideTheHistory)
{
    auto& knob = *panel.macros[4];
    // The array counts from 0 and the parameter names from 1, so macros[4] belongs to "macro5".
    ASSERT_EQ (knob.param, rig.processor.apvts.getParameter ("macro5"));
    const auto before = steps();

    // The pointer goes from y 30 to y -20, 50 pixels up, which leaves the parameter at a quarter
    // of its range.
    edtest::drag (knob, { 50.0f, 30.0f }, { 50.0f, -20.0f }, edtest::left, 5);

    EXPECT_NEAR (rig.processor.apvts.getRawParameterValue ("macro5")->load(), 0.25f, 0.001f);
    EXPECT_EQ (steps(), before);
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("macro4")->load(), 0.0f);

    // A pop-up click opens the menu instead of starting a drag.
    bool asked = false;
    // Replaces the knob's own handler, so the click sets a flag rather than opening a menu.
    knob.onRightClick = [&asked] (const juce::MouseEvent&) { asked = true; };
    edtest::drag (knob, { 50.0f, 30.0f }, { 50.0f, -20.0f }, edtest::ModifierKeys (edtest::ModifierKeys::leftButtonModifier | edtest::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (asked);
    // Had the second gesture also dragged, the value would have moved on from 0.25.
    EXPECT_NEAR (rig.processor.apvts.getRawParameterValue ("macro5")->load(), 0.25f, 0.001f);
}

// The parameter is true for the dark look. The rig is built inside the test because its look
// depends on it.
struct QuickPixels : ::testing::TestWithParam<bool> {};

TEST_P (QuickPixels, DrawsTitlesAndKnobsInTheLooksOwnStyle)
{
    const bool dark = GetParam();
    edtest::Rig rig (dark, true);
    rig.processor.setValue ("macro1", 1.0f);
    rig.root().refreshAll();
    auto& panel = rig.root().quick;
    const auto& ctx = rig.ctx();
    const auto picture = edtest::rootPicture (rig.root());
    // Turns panel coordinates into root coordinates; the panel's top left corner is at (1070, 56).
    const auto at = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (1070 + x, 56 + y, w, h); };

    for (int y : { 0, 336, 596 })
        EXPECT_GT (edtest::countNear (picture, at (0, y, 100, 16), ctx.accentText, 40), 3) << y;

    // Macro 1 at full travel has its value arc; macro 2 at 0 has none.
    EXPECT_GT (edtest::countNear (picture, at (0, 18, 99, 50), ctx.accent, 40), 30);
    // Compares against the lit knob instead of zero, so a few accent-coloured pixels elsewhere in
    // the area don't fail the test.
    EXPECT_LT (edtest::countNear (picture, at (101, 18, 99, 50), ctx.accent, 40),
               edtest::countNear (picture, at (0, 18, 99, 50), ctx.accent, 40) / 2);

    // The knob body: dark and graded in the dark look, a pale face in the light one.
    const auto* knob = panel.macros[1];
    const auto centre = knob->getBounds().getCentre();
    // Samples macro 2's knob on its vertical centre line, 3 + 23 + 8 = 34 pixels below its top
    // edge.
    const auto body = picture.getPixelAt (1070 + centre.x, 56 + knob->getY() + 3 + 23 + 8);
    if (dark)
        EXPECT_LT (body.getBrightness(), 0.3f);
    else
        EXPECT_GT (body.getBrightness(), 0.7f);

    // Value texts in accentText under the knob, captions in textDim under that.
    EXPECT_GT (edtest::countNear (picture, at (101, 18 + 49, 99, 13), ctx.accentText, 40), 5);
    EXPECT_GT (edtest::countNear (picture, at (101, 18 + 62, 99, 12), ctx.textDim, 40), 5);

    edtest::keepPicture (rig.root(), juce::String ("quick-") + (dark ? "dark" : "light"));
}

INSTANTIATE_TEST_SUITE_P (BothLooks, QuickPixels, ::testing::Values (false, true));

} // namespace

// Focus follows the display's active window, so this runs with the other
// WindowFocus tests, alone.
TEST (WindowFocus, TheMacroNamePromptTakesTheKeysWhenItsWindowTurnsActiveAndKeepsAMovedFocus)
{
    edtest::Rig rig { false, true };
    // Declared after the rig, so it is destroyed first: a prompt left open by a failed assertion
    // closes while the editor still exists.
    const edtest::ClosesPrompts closes;
    auto& panel = rig.root().quick;
    panel.macroChosen (2, smpui::QuickPanel::renameId);

    auto* w = edtest::openPrompt();
    ASSERT_NE (w, nullptr);
    auto* field = w->getTextEditor ("t");
    ASSERT_NE (field, nullptr);
    // Focus arrives through the message loop, so the test has to wait for it before taking it away
    // again.
    ASSERT_TRUE (edtest::waitFor ([&] { return field->hasKeyboardFocus (false); }, 10000));

    // A window that turns active with no focus in it yet, as when the window
    // manager activates it only after it was shown, gives the keys to the field.
    juce::Component::unfocusAllComponents();
    ASSERT_FALSE (field->hasKeyboardFocus (false));
    w->getPeer()->handleFocusGain();
    EXPECT_TRUE (field->hasKeyboardFocus (false));
    // The whole name is selected, characters 0 to 7 of "Macro 3", so typing replaces it.
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, juce::String ("Macro 3").length()));

    // Focus moved on with Tab stays there when the window is left and comes back.
    edtest::pressKey (*w, juce::KeyPress (juce::KeyPress::tabKey));
    auto* moved = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (moved, nullptr);
    // Without this check the next one could pass with Tab having moved nothing.
    EXPECT_NE (moved, field);
    w->getPeer()->handleFocusLoss();
    w->getPeer()->handleFocusGain();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), moved);

    // Escape cancels.
    edtest::pressKey (*w, juce::KeyPress (juce::KeyPress::escapeKey));
    // The prompt goes away asynchronously, so wait for it before checking that the name is
    // unchanged.
    EXPECT_TRUE (edtest::waitFor ([] { return edtest::openPrompt() == nullptr; }));
    EXPECT_EQ (rig.processor.current->macroNames[2], "Macro 3");
}
