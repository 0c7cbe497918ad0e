/*
 * Changes modulation rows, LFOs and the envelope through the page's own controls, then reads the
 * processor's current instrument and undo stack to see what was stored. Tests that count undo
 * steps take the count after loading the rows, so only the edit itself is measured. The pixel test
 * instead builds a rig for each look, draws the whole editor and searches fixed places on the page
 * for the theme's colours.
 */
#include "EditorTestKit.h"
#include "PanelKit.h"

#include "editor/ModPanel.h"
#include "model/Names.h"

namespace
{

struct ModPage : ::testing::Test
{
    edtest::Rig rig;
    // Must stay below rig: members are built in declaration order and this needs the editor's
    // pages. A page of another type throws std::bad_cast.
    smpui::ModPanel& page = dynamic_cast<smpui::ModPanel&> (*rig.root().pages[2]);

    void SetUp() override { rig.root().selectPage (2); }

    // Looks up the current instrument on each call, so call it again after an edit or undo.
    const smp::Mod& row (int r) const { return rig.processor.current->mods[(size_t) r]; }
    size_t steps() const { return rig.processor.undoStack.size(); }

    // Replaces the whole instrument, starting from a default one, so rows not listed lose whatever
    // an earlier call gave them.
    void rowsAre (std::initializer_list<std::pair<int, smp::Mod>> rows)
    {
        smp::Instrument i;
        for (const auto& [r, m] : rows)
            i.mods[(size_t) r] = m;
        rig.setInstrument (i);
    }
};

TEST_F (ModPage, ASourceMakesAnEmptyRowHeardAtOnceAndKeepsASetAmount)
{
    struct Case { smp::Mod before; const char* source; smp::Mod after; };
    // Whether 0.5 is filled in depends on the old amount: 0.0005 counts as zero and becomes 0.5,
    // while 0.002 and -0.3 are kept.
    const Case cases[] {
        { { 0, 0, 0.0f }, "Velocity", { 4, 0, 0.5f } },
        { { 1, 2, -0.3f }, "Key", { 5, 2, -0.3f } },
        { { 0, 4, 0.0005f }, "LFO 2", { 2, 4, 0.5f } },
        { { 0, 4, 0.002f }, "LFO 2", { 2, 4, 0.002f } },
        { { 0, 0, 0.0f }, "-", { 0, 0, 0.0f } },          // no source: nothing to hear, nothing set
        { { 3, 1, 0.0f }, "-", { 0, 1, 0.0f } },
    };

    for (const auto& c : cases)
    {
        rowsAre ({ { 9, c.before } });
        // Taken after rowsAre, so loading the row cannot count as the step. One step is expected
        // even for "-" on an empty row, where no value changes.
        const auto before = steps();

        // The argument is the list index plus one: "Velocity" is at index 4, so 5 goes in and src
        // must read 4.
        page.rows[9].source->chosen (smp::Names::sources.indexOf (c.source) + 1);

        EXPECT_EQ (row (9).src, c.after.src) << c.source;
        EXPECT_EQ (row (9).dst, c.after.dst) << c.source;
        EXPECT_FLOAT_EQ (row (9).amt, c.after.amt) << c.source << " from " << c.before.amt;
        EXPECT_EQ (steps(), before + 1) << c.source;
    }

    // The last case turned source 3 into 0, so a single undo has to restore 3.
    rig.processor.undo();
    EXPECT_EQ (row (9).src, 3);
}

TEST_F (ModPage, ADestinationKeepsTheAmount)
{
    rowsAre ({ { 0, { 4, 1, -0.3f } } });
    page.rows[0].destination->chosen (smp::Names::dests.indexOf ("Pan") + 1);
    EXPECT_EQ (row (0).dst, 3);
    EXPECT_EQ (row (0).src, 4);
    EXPECT_FLOAT_EQ (row (0).amt, -0.3f);
}

TEST_F (ModPage, AmountsCloseToZeroAreStoredAsZero)
{
    rowsAre ({ { 3, { 4, 2, 0.5f } } });
    auto& amount = *page.rows[3].amount;
    juce::uint32 clock = 0;
    rig.processor.millisecondClock = [&clock] { return clock; };

    struct Case { float set; float stored; const char* text; };
    // The cutoff lies between 0.004 and 0.006, in line with the text's whole percents: 0.4% reads
    // 0%, 0.6% reads +1%. Only the text is rounded; 0.006 is stored unchanged.
    const Case cases[] {
        { 0.004f, 0.0f, "0%" }, { -0.004f, 0.0f, "0%" }, { 0.006f, 0.006f, "+1%" },
        { -0.3f, -0.3f, "-30%" }, { 1.0f, 1.0f, "+100%" },
    };

    for (const auto& c : cases)
    {
        amount.set (c.set);
        amount.refresh();
        EXPECT_FLOAT_EQ (row (3).amt, c.stored) << c.set;
        EXPECT_EQ (amount.text, juce::String (c.text)) << c.set;
        EXPECT_EQ (row (3).src, 4) << "the row stays set";
    }

    // A drag is one step however many commits it makes.
    clock += 2000;
    // The clock stood at 0 through the loop; moving it on 2000 ms keeps the drag from being taken
    // as part of the last set. The amount starts at 1.0, left by the last case, and dragging 47
    // pixels down must lower it.
    const auto before = steps();
    edtest::drag (amount, { 30.0f, 13.0f }, { 30.0f, 60.0f }, edtest::left, 6);
    EXPECT_EQ (steps(), before + 1);
    EXPECT_LT (row (3).amt, 1.0f);
}

TEST_F (ModPage, ClearEmptiesTheRowInOneStepThatUndoBringsBack)
{
    rowsAre ({ { 12, { 4, 2, -0.3f } }, { 13, { 1, 1, 0.2f } } });
    const auto before = steps();

    edtest::press (*page.rows[12].clear, 5.0f, 5.0f);

    EXPECT_EQ (row (12).src, 0);
    EXPECT_EQ (row (12).dst, 0);
    EXPECT_FLOAT_EQ (row (12).amt, 0.0f);
    EXPECT_EQ (row (13).src, 1) << "the next row is untouched";
    EXPECT_EQ (steps(), before + 1);
    // The box works as a push button: it must not stay on after the press.
    EXPECT_FALSE (page.rows[12].clear->on);

    rig.processor.undo();
    rig.ctx().pull();
    EXPECT_EQ (row (12).src, 4);
    EXPECT_EQ (row (12).dst, 2);
    EXPECT_FLOAT_EQ (row (12).amt, -0.3f);
}

TEST_F (ModPage, LfoRateAndEnvelopeDefaultsAndTexts)
{
    smp::Instrument i;
    // Both values differ from the defaults expected below, 2.0 and 0.3, so a double-click that did
    // nothing would fail.
    i.lfos[1].rate = 0.35f;
    i.modEnv.d = 4.0f;
    rig.setInstrument (i);
    page.refreshAll();

    auto& rate1 = edtest::control<smpui::Val> (page, "RATE", 0);
    auto& rate2 = edtest::control<smpui::Val> (page, "RATE", 1);
    EXPECT_EQ (rate2.text, "0.35 Hz");
    EXPECT_EQ (rate1.dest, smp::Names::dests.indexOf ("LFO 1 Rate"));
    EXPECT_EQ (rate2.dest, smp::Names::dests.indexOf ("LFO 2 Rate"));

    edtest::doubleClick (rate2, 10.0f, 10.0f);
    EXPECT_FLOAT_EQ (rig.processor.current->lfos[1].rate, 2.0f);
    EXPECT_EQ (rate2.text, "2.0 Hz");

    auto& decay = edtest::control<smpui::Val> (page, "DECAY");
    edtest::doubleClick (decay, 10.0f, 10.0f);
    EXPECT_FLOAT_EQ (rig.processor.current->modEnv.d, 0.3f);
    EXPECT_EQ (decay.text, "300 ms");
}

TEST_F (ModPage, RestartPerNoteFlipsItsOwnLfo)
{
    // Relies on retrig starting on for both LFOs: the press turns the second off, and the first
    // must still be on.
    auto& second = edtest::control<smpui::Tog> (page, "RESTART PER NOTE", 1);
    edtest::press (second, 5.0f, 5.0f);
    EXPECT_TRUE (rig.processor.current->lfos[0].retrig);
    EXPECT_FALSE (rig.processor.current->lfos[1].retrig);
    page.refreshAll();
    EXPECT_FALSE (second.on);
    EXPECT_TRUE (edtest::control<smpui::Tog> (page, "RESTART PER NOTE", 0).on);
}

struct ModPagePixels : ::testing::TestWithParam<bool>
{
    // The stretches of x (page coordinates) where `strip` holds ink of `colour`,
    // letters and the spaces between the words of one name merged.
    static std::vector<juce::Range<int>> inkRuns (const juce::Image& picture, juce::Rectangle<int> strip, juce::Colour colour)
    {
        // Measured from a run's end, which is one past its last inked column. For a run ending at
        // 16, ink at 24 leaves a gap of 8 and joins it, while ink at 25 starts a new run.
        constexpr int wordGap = 8;
        std::vector<juce::Range<int>> runs;

        for (int x = strip.getX(); x < strip.getRight(); ++x)
        {
            if (edtest::countNear (picture, { x, strip.getY(), 1, strip.getHeight() }, colour, 40) == 0)
                continue;

            // The strip is given in root coordinates; the page begins 254 pixels from the left,
            // the offset the test's `at` adds.
            const int at = x - 254;
            if (! runs.empty() && at - runs.back().getEnd() <= wordGap)
                runs.back().setEnd (at + 1);
            else
                runs.push_back ({ at, at + 1 });
        }

        return runs;
    }
};

TEST_P (ModPagePixels, DrawsHeadersRowNumbersAndTheRows)
{
    edtest::Rig rig (GetParam());
    smp::Instrument i;
    i.mods[0] = { 4, 2, 0.5f };
    rig.setInstrument (i);
    rig.root().selectPage (2);
    const auto& ctx = rig.ctx();
    const auto picture = edtest::rootPicture (rig.root());
    const auto at = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (254 + x, 376 + y, w, h); };

    for (auto header : { at (0, 0, 60, 16), at (270, 0, 60, 16), at (540, 0, 160, 16), at (0, 92, 400, 16) })
        EXPECT_GT (edtest::countNear (picture, header, ctx.accentText, 40), 3) << header.toString();

    // Row numbers right-aligned before each row, in textDim; nothing on the left half of their box.
    for (int r : { 0, 7, 8, 15 })
    {
        // These are the first and last rows of both blocks of eight; row 15 is numbered 16, so two
        // digits must also fit.
        const auto o = smpui::ModPanel::rowOrigin (r);
        EXPECT_GT (edtest::countNear (picture, at (o.x + 6, o.y, 12, 26), ctx.textDim, 40), 3) << r;
        EXPECT_EQ (edtest::countNear (picture, at (o.x, o.y, 4, 26), ctx.textDim, 40), 0) << r;
    }

    // Compact boxes: faces in `control`, the amount in accentText, the clear box's "x" in text.
    const auto o = smpui::ModPanel::rowOrigin (0);
    EXPECT_EQ (picture.getPixelAt (254 + o.x + 24, 376 + o.y + 13), ctx.control);
    EXPECT_GT (edtest::countNear (picture, at (o.x + 306, o.y, 70, 26), ctx.accentText, 40), 10);
    EXPECT_GT (edtest::countNear (picture, at (o.x + 380, o.y, 24, 26), ctx.text, 40), 2);
    EXPECT_GT (edtest::countNear (picture, at (0, 360, 500, 18), ctx.textDim, 40), 20);

    // The rows' title, then each column's name over that column of rows 9 to 16.
    auto& page = dynamic_cast<smpui::ModPanel&> (*rig.root().pages[2]);
    const auto& named = page.rows[8];
    // These bounds are relative to the page, as are the runs, so the two compare without an
    // offset.
    const juce::Rectangle<int> columns[] { named.source->getBounds(), named.destination->getBounds(),
                                           named.amount->getBounds() };
    // Expects the title and three column names, so column c belongs to runs[c + 1]. The count is
    // asserted because the lines below index into runs.
    const auto runs = inkRuns (picture, at (0, 92, 808, 16), ctx.accentText);
    ASSERT_EQ (runs.size(), 4u);
    EXPECT_LE (runs[0].getStart(), 2) << "the title starts the line";
    EXPECT_LT (runs[0].getEnd(), columns[0].getX()) << "the title stays clear of the names";
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR (runs[(size_t) c + 1].getStart(), columns[c].getX(), 2) << c;
        EXPECT_LE (runs[(size_t) c + 1].getEnd(), columns[c].getRight()) << c;
    }

    edtest::keepPicture (rig.root(), juce::String ("mod-page-") + (GetParam() ? "dark" : "light"));
}

INSTANTIATE_TEST_SUITE_P (BothLooks, ModPagePixels, ::testing::Values (false, true));

} // namespace
