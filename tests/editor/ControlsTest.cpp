/*
 * Sends mouse events straight to the editor's small controls and compares bound values, displayed
 * text and host gestures with worked-out numbers. Controls built here read and write a local
 * variable through getter and setter lambdas, so a test can change the value from either side; the
 * volume box and the macro menu act on the rig's real processor and editor. Drags are measured
 * from their press, so moves sent after the drag helper repeat the same press position. Text
 * prompts answer through the message loop, which has to run before their result is checked.
 */
#include "EditorTestKit.h"

#include "editor/AskText.h"
#include "editor/Formatters.h"
#include "editor/Knob.h"
#include "editor/MacroLinkMenu.h"
#include "editor/MergeId.h"
#include "editor/Pick.h"
#include "editor/Tog.h"
#include "editor/Val.h"

using namespace edtest;

namespace
{
    // Counts the host change gestures of every parameter.
    struct GestureCount : juce::AudioProcessorListener
    {
        // The listener interface declares these two pure virtual, so they need empty bodies even
        // though gestures alone are counted.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
        // Begins and ends are counted apart, so a gesture left open shows up as unequal totals.
        int begun = 0, ended = 0;
    };

    struct ControlsTest : ::testing::Test
    {
        Rig rig;
        // Assigning this in a test changes what the box reads without passing through its setter.
        float value = 0.5f;

        // The lambdas capture the fixture, so the box must not outlive the test. A skew of 1 makes
        // the travel linear; 2.5 puts a value at its proportion raised to 2.5.
        std::unique_ptr<smpui::Val> box (float min, float max, float skew)
        {
            auto v = std::make_unique<smpui::Val> (rig.ctx(), "BOX", min, max, 0.25f,
                                                   [this] { return value; }, [this] (float x) { value = x; },
                                                   smpui::signedPct, "help");
            v->skew = skew;
            // Handlers are called directly with local positions, so a drag may start or end
            // outside these 40 pixels of height.
            v->setBounds (0, 0, 78, 40);
            return v;
        }
    };
}

TEST_F (ControlsTest, ValueBoxDragFollowsItsSkewAndScale)
{
    auto v = box (0.0f, 1.0f, 2.5f);

    // 0.5 sits at 0.5^2.5 of the travel; 22 pixels up add 0.1 of it.
    drag (*v, { 30, 100 }, { 30, 78 }, left, 3, false);
    // 0.5^2.5 is about 0.177; adding 22 / 220 gives 0.277, whose 2.5th root is about 0.598. The
    // literal on the next line pins the result independently of the formula.
    EXPECT_NEAR (value, std::pow (std::pow (0.5f, 2.5f) + 0.1f, 1.0f / 2.5f), 1e-5);
    EXPECT_NEAR (value, 0.598f, 0.001f);

    // Shift while the press is held rescales the whole drag to 900 pixels.
    v->mouseDrag (mouseAt (*v, { 30, 78 }, left.withFlags (ModifierKeys::shiftModifier), 1, { 30, 100 }));
    // 22 / 900 adds about 0.024, which gives roughly 0.527. It counts from the 0.5 at the press,
    // not from the 0.598 reached before Shift.
    EXPECT_NEAR (value, std::pow (std::pow (0.5f, 2.5f) + 22.0f / 900.0f, 1.0f / 2.5f), 1e-5);

    // Releasing Shift jumps back to where the 220-pixel scale puts it.
    v->mouseDrag (mouseAt (*v, { 30, 78 }, left, 1, { 30, 100 }));
    EXPECT_NEAR (value, 0.598f, 0.001f);

    // Far past the ends the value stops at the range.
    v->mouseDrag (mouseAt (*v, { 30, -400 }, left, 1, { 30, 100 }));
    // 500 pixels up is more than two full travels, so the proportion has to be clamped before the
    // root is taken back to a value.
    EXPECT_FLOAT_EQ (value, 1.0f);
    v->mouseDrag (mouseAt (*v, { 30, 900 }, left, 1, { 30, 100 }));
    EXPECT_FLOAT_EQ (value, 0.0f);
    EXPECT_EQ (v->text, "0%");
}

TEST_F (ControlsTest, ValueBoxWheelTakesOneStepPerEvent)
{
    auto v = box (-1.0f, 1.0f, 1.0f);
    value = 0.0f;

    // A delta this small is ignored instead of counting as a step.
    wheel (*v, 5, 5, 0.00005f);
    EXPECT_FLOAT_EQ (value, 0.0f);

    wheel (*v, 5, 5, 3.0f);   // a big delta is still one step of 1 % of the travel
    EXPECT_NEAR (value, 0.02f, 1e-6);
    // The sign picks the direction and the size does not matter: -0.2 undoes exactly what 3.0 did.
    wheel (*v, 5, 5, -0.2f);
    EXPECT_NEAR (value, 0.0f, 1e-6);

    value = 1.0f;
    wheel (*v, 5, 5, 1.0f);
    EXPECT_FLOAT_EQ (value, 1.0f);
}

TEST_F (ControlsTest, WheelMovesABoxWhoseSetterRoundsToWholeValues)
{
    // 0..24 in whole steps: 1 % of the travel alone would round back to the same value.
    int whole = 2;
    // The setter rounds, so 2 + 0.24 would be stored as 2 again and the wheel would never move the
    // box. A whole step is expected instead, from 2 to 3.
    smpui::Val bend (rig.ctx(), "BEND", 0.0f, 24.0f, 2.0f, [&] { return (float) whole; },
                     [&] (float x) { whole = juce::roundToInt (x); }, [] (float x) { return juce::String (juce::roundToInt (x)); },
                     "help");
    bend.setBounds (0, 0, 64, 40);

    wheel (bend, 5, 5, 1.0f);
    EXPECT_EQ (whole, 3);
    wheel (bend, 5, 5, -1.0f);
    wheel (bend, 5, 5, -1.0f);
    EXPECT_EQ (whole, 1);

    whole = 24;
    wheel (bend, 5, 5, 1.0f);   // at the end of the travel it stays there
    EXPECT_EQ (whole, 24);
}

TEST_F (ControlsTest, HostParameterBoxMakesOneGesturePerDragAndNoneForTheWheel)
{
    GestureCount gestures;
    // The processor keeps a plain pointer to this local object, so it has to be removed before the
    // test returns.
    rig.processor.addListener (&gestures);
    auto* volume = rig.root().volumeBox;

    // Five moves between press and release still have to form a single gesture.
    drag (*volume, { 38, 20 }, { 38, 0 }, left, 5);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_GT (rig.processor.apvts.getRawParameterValue ("volume")->load(), 0.0f);

    wheel (*volume, 38, 20, -1.0f);
    EXPECT_EQ (gestures.begun, 1);

    // A double-click's default lands after the second release: it gets a gesture of its own.
    doubleClick (*volume, 38, 20);
    EXPECT_EQ (gestures.begun, gestures.ended);
    // One from the drag, one for each of the two presses and one for the default: 1 + 2 + 1 = 4.
    EXPECT_EQ (gestures.begun, 4);
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("volume")->load(), 0.0f);
    EXPECT_EQ (volume->text, "0.0 dB");

    rig.processor.removeListener (&gestures);
}

TEST_F (ControlsTest, RightClickWithoutDestinationStartsADrag)
{
    auto v = box (0.0f, 1.0f, 1.0f);
    // No destination is set yet, so the right button drags: 44 of 220 pixels add 0.2 to 0.5. The
    // release is left out so that the dragging flag can be seen.
    drag (*v, { 30, 100 }, { 30, 56 }, right, 2, false);
    EXPECT_TRUE (v->dragging);
    EXPECT_NEAR (value, 0.7f, 1e-5);

    // Once a destination is set, Ctrl with the left button opens a menu instead of dragging. The
    // release first ends the drag left open above.
    v->dest = 3;
    v->mouseUp (mouseAt (*v, { 30, 56 }));
    v->mouseDown (mouseAt (*v, { 30, 20 }, left.withFlags (ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (v->dragging);
    // The call returns true when there was a menu to close, so it proves the menu opened and also
    // removes it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (ControlsTest, KnobIsLinearAndDrawsItsArcFromZero)
{
    float k = 0.0f;
    smpui::Knob knob (rig.ctx(), [] { return juce::String ("Tone"); }, -1.0f, 1.0f, 0.0f,
                      [&] { return k; }, [&] (float x) { k = x; }, smpui::signedPct, "help");
    knob.setBounds (0, 0, 64, 80);

    knob.refresh();
    const auto flat = knob.arcAngles();
    EXPECT_NEAR (flat.x, flat.y, 1e-6);   // at 0 on -1..1 there is no arc

    drag (knob, { 32, 30 }, { 32, 80 }, left, 2);   // 50 px down of 200: a quarter of the range
    EXPECT_NEAR (k, -0.5f, 1e-6);
    const auto arc = knob.arcAngles();
    EXPECT_NEAR (arc.x, 0.0f, 1e-5);                                    // straight up
    // A quarter of the range turns the arc by 67.5 degrees, a sweep of 270 for the whole range.
    // Negative angles run anticlockwise from the top.
    EXPECT_NEAR (arc.y, -juce::degreesToRadians (67.5f), 1e-5);

    wheel (knob, 10, 10, 1.0f);
    // One percent of the span of 2 is 0.02, added to -0.5.
    EXPECT_NEAR (k, -0.48f, 1e-6);
    doubleClick (knob, 10, 10);
    EXPECT_FLOAT_EQ (k, 0.0f);
}

TEST_F (ControlsTest, ChoiceBoxLeavesGapsInItsIdsAndClampsItsIndex)
{
    juce::StringArray list { "Zero", "One", "", "Three", "Four" };
    int chosen = 7;
    smpui::Pick pick (rig.ctx(), "TYPE", [&] { return list; }, [&] { return chosen; },
                      [&] (int i) { chosen = i; }, "help");

    pick.refresh();
    EXPECT_EQ (pick.text, "Four");   // 7 with five items shows the fifth

    std::vector<int> ids;
    const auto menu = pick.buildMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.push_back (it.getItem().itemID);
    // An id is the list index plus one. The empty entry at index 2 gets no item and its id 3 is
    // skipped, so later ids still match their indexes.
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 4, 5 }));

    pick.chosen (4);
    EXPECT_EQ (chosen, 3);
    EXPECT_EQ (pick.text, "Three");
    // JUCE reports 0 for a menu closed without a choice; treated as an id it would give index -1.
    pick.chosen (0);
    EXPECT_EQ (chosen, 3);

    list.clear();
    pick.refresh();
    EXPECT_EQ (pick.text, "");
}

TEST_F (ControlsTest, ToggleActsOnThePressAndNotWhenDisabled)
{
    smpui::Tog t (rig.ctx(), "GO", "help");
    t.setBounds (0, 0, 60, 30);
    int presses = 0;
    bool enabled = true;
    t.onClick = [&] (const juce::MouseEvent&) { ++presses; };
    t.isEnabled = [&] { return enabled; };

    // No release is sent here, so the count shows that the press alone triggers the action.
    press (t, 10, 10);
    EXPECT_EQ (presses, 1);
    EXPECT_TRUE (t.pressed);
    t.mouseUp (mouseAt (t, { 10, 10 }));
    EXPECT_FALSE (t.pressed);

    enabled = false;
    t.refresh();
    press (t, 10, 10);
    EXPECT_EQ (presses, 1);
}

TEST_F (ControlsTest, MacroMenuFillsTheFirstFreeRowOrSaysAllAreInUse)
{
    auto& ctx = rig.ctx();
    smp::Instrument inst = *rig.processor.current;
    for (auto& m : inst.mods)
        m = {};
    inst.mods[0] = { 4, 2, 0.3f };      // Velocity -> Volume
    inst.mods[1] = { 0, 3, 0.0f };      // no source, Pan: not free
    inst.macroNames[2] = "Grit";
    rig.setInstrument (inst);
    // Read after setInstrument(), which adds an undo step of its own.
    const auto undoBefore = rig.processor.undoStack.size();

    // Row 1 has a destination but no source and still counts as used, so the link must land in row
    // 2 and leave the Pan row alone.
    smpui::macroLink::choose (ctx, 4, smpui::macroLink::firstMacroId + 2);
    const auto& row = ctx.snapshot->mods[2];
    EXPECT_EQ (row.src, 12);
    EXPECT_EQ (row.dst, 4);
    EXPECT_FLOAT_EQ (row.amt, 0.5f);
    EXPECT_EQ (ctx.status, "Grit now moves Filter Cutoff (set how much on the MOD tab)");
    EXPECT_EQ (rig.processor.undoStack.size(), undoBefore + 1);

    // The remove item also empties a Pan row that has no source.
    auto menu = smpui::macroLink::build (ctx, 3);
    // Starts as true so that a menu without a remove item fails the check below.
    bool removeEnabled = true;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == smpui::macroLink::removeId)
            removeEnabled = it.getItem().isEnabled;
    EXPECT_FALSE (removeEnabled);
    // choose() acts on the id even though the menu shows this item disabled.
    smpui::macroLink::choose (ctx, 3, smpui::macroLink::removeId);
    EXPECT_EQ (ctx.snapshot->mods[1].dst, 0);
    EXPECT_EQ (ctx.status, "Links removed");

    for (auto& m : inst.mods)
        m = { 5, 1, 0.1f };
    rig.setInstrument (inst);
    const auto before = rig.processor.undoStack.size();
    smpui::macroLink::choose (ctx, 2, smpui::macroLink::firstMacroId);
    EXPECT_EQ (ctx.status, "All 16 modulation rows are in use");
    EXPECT_EQ (rig.processor.undoStack.size(), before + 1);   // a step that changes nothing
    for (const auto& m : ctx.snapshot->mods)
        EXPECT_EQ (m.src, 5);

    // Id 0 stands for a dismissed menu and must not add an undo step, unlike the full-table case
    // above.
    smpui::macroLink::choose (ctx, 2, 0);
    EXPECT_EQ (rig.processor.undoStack.size(), before + 1);
}

TEST (MergeIds, StayBelowTheDragIdsForTheLifeOfTheProcess)
{
    int previous = smpui::nextMergeId();
    // The range 101 to 999 holds 899 ids, so 5000 calls have to wrap round several times.
    // Neighbouring ids must differ even across a wrap.
    for (int i = 0; i < 5000; ++i)
    {
        const int id = smpui::nextMergeId();
        ASSERT_GE (id, 101);
        ASSERT_LE (id, 999);
        ASSERT_NE (id, previous);
        previous = id;
    }
}

TEST_F (ControlsTest, TextPromptTrimsOnOkAndCallsNothingOnCancel)
{
    juce::String got = "unset";
    int calls = 0;
    auto done = [&] (const juce::String& s) { got = s; ++calls; };

    // A failed assertion in here leaves the lambda but not the test; the wait that follows then
    // runs into its time limit.
    auto answer = [] (const juce::String& text, int result)
    {
        auto* w = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getName(), "Rename");
        w->getTextEditor ("t")->setText (text);
        w->exitModalState (result);
    };

    smpui::askText (rig.editor.get(), "Rename", "Old", done);
    answer ("  Piano Two \t", 1);
    ASSERT_TRUE (waitFor ([&] { return calls == 1; }));
    EXPECT_EQ (got, "Piano Two");

    smpui::askText (rig.editor.get(), "Rename", "Old", done);
    // Blank text confirmed with OK is still an answer: the callback runs with an empty string.
    answer ("   ", 1);
    ASSERT_TRUE (waitFor ([&] { return calls == 2; }));
    EXPECT_EQ (got, "");

    smpui::askText (rig.editor.get(), "Rename", "Old", done);
    answer ("Ignored", 0);
    waitFor ([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    // Keeps the loop running a little after the window has gone, so that a late callback would
    // still be counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (calls, 2);
}
