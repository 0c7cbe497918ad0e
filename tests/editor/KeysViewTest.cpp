#include "EditorTestKit.h"

#include <algorithm>
#include <vector>

namespace
{
    using namespace edtest;
    using Key = smp::Engine::KeyEvent;

    // Takes every event the keyboard has queued for the engine.
    std::vector<Key> drain (smp::Engine& engine)
    {
        std::vector<Key> out;
        // The scope marks the events as read when it is destroyed at the end of this function, so
        // a second drain returns only what came later.
        const auto scope = engine.keyFifo.read (engine.keyFifo.getNumReady());
        scope.forEach ([&] (int i) { out.push_back (engine.keyEvents[(size_t) i]); });
        return out;
    }

    void expectEvents (const std::vector<Key>& got, const std::vector<Key>& want)
    {
        // Stops this helper on a length mismatch, before the loop could index past the shorter
        // list.
        ASSERT_EQ (got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].note, want[i].note) << "event " << i;
            EXPECT_NEAR (got[i].velocity, want[i].velocity, 1.0e-5f) << "event " << i;
        }
    }

    // Allows 2 steps per channel for the rounding of blended colours.
    void expectNear (juce::Colour got, juce::Colour want)
    {
        EXPECT_NEAR (got.getRed(), want.getRed(), 2);
        EXPECT_NEAR (got.getGreen(), want.getGreen(), 2);
        EXPECT_NEAR (got.getBlue(), want.getBlue(), 2);
    }

    struct Keys : ::testing::Test
    {
        smpui::KeysView& keys() { return rig.root().keys; }
        smp::Engine& engine() { return rig.processor.engine; }

        Rig rig;
    };
}

TEST_F (Keys, KeyAndVelocityFromThePointer)
{
    // The expected keys and velocities below are worked out for exactly this size.
    ASSERT_EQ (keys().getWidth(), 808);
    ASSERT_EQ (keys().getHeight(), 38);

    // 808 pixels over 128 keys: key k covers x from k * 6.3125.
    const struct { float x, y; int key; float velocity; } cases[] {
        { 0, 0, 0, 0.3f },               { 807, 38, 127, 1.0f },
        { 807, 0, 127, 0.3f },           { 0, 37, 0, 0.3f + 0.7f * 37.0f / 38.0f },
        { 6, 19, 0, 0.65f },             { 7, 19, 1, 0.65f },
        { 403, 19, 63, 0.65f },          { 404, 19, 64, 0.65f },
        { 2000, 19, 127, 0.65f },        { -40, 19, 0, 0.65f },
        { 300, -50, 47, 0.2f },          { 300, 500, 47, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        click (keys(), c.x, c.y);
        expectEvents (drain (engine()), { { c.key, c.velocity }, { c.key, 0.0f } });
        EXPECT_EQ (keys().heldNote, -1);
    }
}

TEST_F (Keys, ADragLetsGoOfOneKeyBeforeItPlaysTheNext)
{
    auto& k = keys();
    k.mouseDown (mouseAt (k, { 65, 30 }));                       // key 10
    k.mouseDrag (mouseAt (k, { 68, 10 }, left, 1, { 65, 30 }));   // still key 10: nothing
    k.mouseDrag (mouseAt (k, { 80, 10 }, left, 1, { 65, 30 }));   // key 12
    k.mouseDrag (mouseAt (k, { 80, 60 }, left, 1, { 65, 30 }));   // below the strip, same key
    k.mouseDrag (mouseAt (k, { -30, 60 }, left, 1, { 65, 30 }));  // off the left end: key 0
    k.mouseUp (mouseAt (k, { -30, 60 }, {}, 1, { 65, 30 }));

    const float v30 = 0.3f + 0.7f * 30.0f / 38.0f, v10 = 0.3f + 0.7f * 10.0f / 38.0f;
    // Each release comes before the next press, and key 11 is skipped because no event landed on
    // it. The velocity belongs to the moment a key is entered: key 12 keeps the value from y 10
    // although the pointer then moves to y 60.
    expectEvents (drain (engine()), { { 10, v30 }, { 10, 0 }, { 12, v10 }, { 12, 0 }, { 0, 1.0f }, { 0, 0 } });
}

TEST_F (Keys, PressingTheHeldKeyAgainSendsNothing)
{
    auto& k = keys();
    press (k, 100, 20);
    // 100 / 6.3125 and 98 / 6.3125 are both between 15 and 16, so both presses fall on key 15.
    press (k, 98, 5);
    EXPECT_EQ (drain (engine()).size(), 1u);
    EXPECT_EQ (k.heldNote, 15);

    k.mouseUp (mouseAt (k, { 98, 5 }));
    k.mouseUp (mouseAt (k, { 98, 5 }));   // a second release has no key to let go
    expectEvents (drain (engine()), { { 15, 0 } });
}

TEST_F (Keys, ClosingTheEditorLetsGoOfTheHeldKey)
{
    press (keys(), 500, 20);
    drain (engine());

    // Destroys the editor while the processor and its engine live on. Without a release from the
    // view, key 79 would go on sounding with nothing left to stop it.
    rig.editor.reset();
    expectEvents (drain (engine()), { { 79, 0 } });
}

TEST_F (Keys, APlayedKeyIsLitOnceTheEngineHasItAndDarkAgainAfter)
{
    auto& p = rig.processor;
    auto& ctx = rig.ctx();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    // Key 60 is white: at x 60 * 6.3125 + 0.5. Key 61 is black.
    const int x60 = 382, x61 = 388;
    const auto at = [&] (int x, int y) { return pixel (rig.root(), 254 + x, 302 + y); };

    EXPECT_EQ (at (x60, 20), juce::Colour (0xFFFBFBFCu));
    EXPECT_EQ (at (x61, 10), juce::Colour (0xFF3A3D44u));
    EXPECT_EQ (at (x61, 30), juce::Colour (0xFFFBFBFCu));

    press (keys(), (float) x60, 30);
    // The engine takes the queued press here; the refresh after it lets the view see the new
    // state. Without both steps, in this order, the key would still be drawn dark.
    p.processBlock (buffer, midi);
    rig.root().refreshAll();
    EXPECT_TRUE (keys().isLit (60));
    EXPECT_EQ (at (x60, 20), ctx.accent);
    EXPECT_EQ (at (x60, 36), ctx.accent);   // no C mark on a lit C
    keepPicture (rig.root(), "keys-lit");

    keys().mouseDrag (mouseAt (keys(), { (float) x61, 30 }, left, 1, { (float) x60, 30 }));
    p.processBlock (buffer, midi);
    rig.root().refreshAll();
    EXPECT_FALSE (keys().isLit (60));
    EXPECT_TRUE (keys().isLit (61));
    // The mark on an unlit C is the accent at alpha 0x8C, about 55 percent, over the white key.
    expectNear (at (x60, 36), juce::Colour (0xFFFBFBFCu).overlaidWith (ctx.accent.withAlpha ((juce::uint8) 0x8C)));
    EXPECT_EQ (at (x61, 10), ctx.accent);
    EXPECT_EQ (at (x61, 30), ctx.bg);      // a lit black key leaves its lower part unpainted

    keys().mouseUp (mouseAt (keys(), { (float) x61, 30 }));
    p.processBlock (buffer, midi);
    rig.root().refreshAll();
    EXPECT_FALSE (keys().isLit (61));
    EXPECT_EQ (at (x61, 10), juce::Colour (0xFF3A3D44u));
}

TEST_F (Keys, ASweepWhileNoAudioRunsLeavesNoKeySounding)
{
    // No audio block drains the queue between the press and the release, as
    // in the app with no audio device or a host that has stopped processing.
    auto& k = keys();
    const auto xOf = [] (int key) { return (float) key * 6.3125f + 3.0f; };
    k.mouseDown (mouseAt (k, { xOf (0), 20 }));
    for (int key = 1; key <= 90; ++key)
        k.mouseDrag (mouseAt (k, { xOf (key), 20 }, left, 1, { xOf (0), 20 }));
    k.mouseUp (mouseAt (k, { xOf (90), 20 }, {}, 1, { xOf (0), 20 }));

    // Every note-on in the queue has its note-off after it.
    const auto events = drain (engine());
    EXPECT_GT (events.size(), 50u);
    std::vector<int> sounding;
    for (const auto& e : events)
    {
        if (e.velocity > 0.0f)
            sounding.push_back (e.note);
        else
            sounding.erase (std::remove (sounding.begin(), sounding.end(), e.note), sounding.end());
    }
    EXPECT_TRUE (sounding.empty()) << "key " << sounding.front() << " left on";

    // Played through the real engine once audio runs: nothing is held.
    for (int round = 0; round < 2; ++round)
    {
        k.mouseDown (mouseAt (k, { xOf (0), 20 }));
        for (int key = 1; key <= 90; ++key)
            k.mouseDrag (mouseAt (k, { xOf (key), 20 }, left, 1, { xOf (0), 20 }));
        k.mouseUp (mouseAt (k, { xOf (90), 20 }, {}, 1, { xOf (0), 20 }));

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        rig.processor.processBlock (buffer, midi);
        for (const auto& word : engine().heldKeys)
            EXPECT_EQ (word.load(), 0u) << "round " << round;
    }

    // With the queue drained the keyboard plays again.
    click (k, xOf (40), 20);
    expectEvents (drain (engine()), { { 40, 0.3f + 0.7f * 20.0f / 38.0f }, { 40, 0.0f } });
}
