/*
 * Drives the effects page inside a whole editor and checks both ends: what the controls show and
 * what reaches the processor. The tests pick types, set values or drag with the mouse, then
 * compare the page with the current instrument, the undo stack and the host parameters. Type and
 * settings belong to the instrument and add undo steps, while a slot's amount is a host parameter
 * and adds none. A separate pixel suite draws the page in both looks.
 */
#include "EditorTestKit.h"
#include "PanelKit.h"

#include "editor/FxPanel.h"
#include "model/Names.h"

namespace
{

struct FxPage : ::testing::Test
{
    edtest::Rig rig { false, true };
    // Casting to a reference throws if page 3 is of another type, so a changed page order fails in
    // the fixture before a test can use the wrong panel.
    smpui::FxPanel& page = dynamic_cast<smpui::FxPanel&> (*rig.root().pages[3]);

    void SetUp() override { rig.root().selectPage (3); }

    size_t steps() const { return rig.processor.undoStack.size(); }
    const smp::Fx& slot (int s) const { return rig.processor.current->fx[(size_t) s]; }

    juce::StringArray captions (int s)
    {
        // The captions are read from the controls, not from the instrument, so the page has to
        // catch up with the last change first.
        page.refreshAll();
        juce::StringArray out;
        for (auto* v : page.slots[(size_t) s].settings)
            out.add (v->caption);
        return out;
    }
};

// Counts the change gestures a host would see on one parameter.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    // The destructor takes the listener off again, so this object must go before the parameter it
    // watches. As a local of a test body it does: the rig belongs to the fixture and outlives the
    // body.
    explicit GestureCount (juce::AudioProcessorParameter* p) : param (p) { param->addListener (this); }
    ~GestureCount() override { param->removeListener (this); }
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter* param;
    int begins = 0, ends = 0, changes = 0;
};

TEST_F (FxPage, CaptionsFollowTheTypeAndTheSettingsStay)
{
    EXPECT_EQ (captions (1), juce::StringArray ({ "-", "-", "-", "-" }));
    EXPECT_EQ (page.slots[1].type->text, "Off");

    // Four different values, so a type change that reset or swapped settings would show in the
    // comparisons below.
    const float values[] { 0.1f, 0.2f, 0.7f, 0.9f };
    for (int k = 0; k < 4; ++k)
        page.slots[1].settings[(size_t) k]->set (values[k]);

    for (int type = 0; type < smp::Names::fxTypes.size(); ++type)
    {
        const auto before = steps();
        page.slots[1].type->chosen (type + 2);   // ids count from 1, "Off" first

        EXPECT_EQ (slot (1).type, type);
        EXPECT_EQ (steps(), before + 1);
        EXPECT_EQ (page.slots[1].type->text, smp::Names::fxTypes[type]);
        const auto shown = captions (1);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (shown[k], juce::String (smp::Names::fxLabels[type][k])) << smp::Names::fxTypes[type] << " " << k;
            EXPECT_FLOAT_EQ (slot (1).p[(size_t) k], values[k]) << smp::Names::fxTypes[type];
        }
    }

    // The stored type is the id minus 2: id 2 gives type 0, and id 1, "Off", gives -1. The
    // settings must survive this as well.
    page.slots[1].type->chosen (1);
    EXPECT_EQ (slot (1).type, -1);
    EXPECT_EQ (captions (1), juce::StringArray ({ "-", "-", "-", "-" }));
    EXPECT_FLOAT_EQ (slot (1).p[3], 0.9f);
    EXPECT_EQ (captions (0), juce::StringArray ({ "-", "-", "-", "-" })) << "other slots keep their own captions";
}

TEST_F (FxPage, AmountDragIsOneHostGestureAndNoUndoStep)
{
    auto& amount = *page.slots[2].amount;
    auto* param = rig.processor.apvts.getParameter ("fxmix3");
    ASSERT_EQ (amount.param, param);
    EXPECT_EQ (amount.dest, smp::Names::dests.indexOf ("FX 3 Amount"));
    GestureCount gestures (param);
    const auto before = steps();
    const auto revision = rig.processor.revision.load();

    // Dragging up raises the value: 44 pixels add 0.2, from 0.3 to about 0.5, which makes the full
    // range 220 pixels.
    edtest::drag (amount, { 100.0f, 20.0f }, { 100.0f, -24.0f }, edtest::left, 8);

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_GT (gestures.changes, 1);
    EXPECT_NEAR (rig.processor.apvts.getRawParameterValue ("fxmix3")->load(), 0.5f, 0.01f);
    EXPECT_EQ (steps(), before);
    // The amount lives outside the instrument, so a drag must leave the revision alone as well as
    // the undo stack.
    EXPECT_EQ (rig.processor.revision.load(), revision);
    EXPECT_EQ (amount.text, "50%");
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("fxmix2")->load(), 0.3f);

    // A setting of the same slot is an instrument field: one step per drag.
    edtest::drag (*page.slots[2].settings[0], { 40.0f, 20.0f }, { 40.0f, 0.0f }, edtest::left, 8);
    EXPECT_EQ (steps(), before + 1);
}

struct FxPagePixels : ::testing::TestWithParam<bool> {};

TEST_P (FxPagePixels, DrawsSlotHeadersCaptionsAndTips)
{
    edtest::Rig rig (GetParam(), true);
    smp::Instrument i;
    i.fx[0].type = 14;   // Chorus
    rig.setInstrument (i);
    rig.root().selectPage (3);
    const auto& ctx = rig.ctx();
    const auto picture = edtest::rootPicture (rig.root());
    // Turns page coordinates into root picture coordinates; the page starts at (254, 376). Slots
    // are 203 pixels apart, so slot 2 starts at x 254 + 406 = 660.
    const auto at = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (254 + x, 376 + y, w, h); };

    for (int s = 0; s < 4; ++s)
    {
        EXPECT_GT (edtest::countNear (picture, at (203 * s, 0, 40, 16), ctx.accentText, 40), 3) << s;
        // The setting's caption strip and value, the amount's value text.
        EXPECT_GT (edtest::countNear (picture, at (203 * s, 62, 98, 16), ctx.textDim, 40), 1) << s;
        EXPECT_GT (edtest::countNear (picture, at (203 * s, 150 + 16, 199, 24), ctx.accentText, 40), 10) << s;
        EXPECT_EQ (picture.getPixelAt (254 + 203 * s + 4, 376 + 150 + 20), ctx.control) << s;
    }

    // "RATE" over the chorus' first setting is wider than the "-" over an empty slot's.
    EXPECT_GT (edtest::countNear (picture, at (0, 62, 98, 16), ctx.textDim, 60),
               2 * edtest::countNear (picture, at (203, 62, 98, 16), ctx.textDim, 60));
    EXPECT_GT (edtest::countNear (picture, at (0, 200, 500, 18), ctx.textDim, 40), 20);
    EXPECT_GT (edtest::countNear (picture, at (0, 218, 500, 18), ctx.textDim, 40), 20);

    edtest::keepPicture (rig.root(), juce::String ("fx-page-") + (GetParam() ? "dark" : "light"));
}

INSTANTIATE_TEST_SUITE_P (BothLooks, FxPagePixels, ::testing::Values (false, true));

} // namespace
