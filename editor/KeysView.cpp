/*
 * Turns mouse presses and drags on a strip of 128 equal columns into key events for the engine,
 * and draws the strip. Press and drag share one path, which lets the old key go before it plays
 * the next; button-up and destruction end in the same release. `heldNote` ties these together,
 * while painting reads only `lit`, which the mouse code here never sets.
 */
#include "editor/KeysView.h"

#include "processor/SampProcessor.h"

namespace smpui
{

namespace
{
    constexpr bool black[12] { false, true, false, true, false, false, true, false, true, false, true, false };
    constexpr float blackLength = 0.62f;   // of the strip's height
}

KeysView::KeysView (Ctx& c)
    : ctx (c)
{
    getProperties().set ("help", "KEYBOARD: click to play. Lower on the key = harder. "
                                 "Lit keys are the notes arriving from your DAW or controller.");
}

KeysView::~KeysView()
{
    release();
}

int KeysView::keyAt (int x, int width)
{
    // A drag can leave the strip, hence the clamp. At width 640, x = 12 gives 1536 / 640 = key 2.
    return juce::jlimit (0, 127, x * 128 / juce::jmax (width, 1));
}

float KeysView::velocityAt (float y, int height)
{
    // Halfway down gives 0.65; above the top edge it falls no lower than 0.2. It must stay above
    // zero, because release() sends velocity 0 as the note-off.
    return juce::jlimit (0.2f, 1.0f, 0.3f + 0.7f * y / (float) juce::jmax (height, 1));
}

bool KeysView::isLit (int note) const
{
    // The range test comes first, so a bad note never indexes the array. Note 60 is bit 28 of word
    // 1.
    return juce::isPositiveAndBelow (note, 128) && ((lit[(size_t) note / 32] >> (note % 32)) & 1u) != 0;
}

void KeysView::play (const juce::MouseEvent& e)
{
    const int k = keyAt (e.getPosition().x, getWidth());
    // Moving within a key neither retriggers it nor changes its velocity.
    if (k == heldNote)
        return;

    release();

    // While no audio block drains the queue a sweep fills it. A key is played
    // only while its note-off is sure to fit too, so none is left sounding:
    // the keyboard is the queue's one writer and holds one key at a time.
    auto& engine = ctx.processor.engine;
    // If refused, `heldNote` stays -1, so the next drag event tries again.
    if (engine.keyRoom() >= 2 && engine.pushKey ({ k, velocityAt (e.position.y, getHeight()) }))
        heldNote = k;
}

void KeysView::release()
{
    if (heldNote >= 0)
        ctx.processor.engine.pushKey ({ heldNote, 0.0f });

    heldNote = -1;
}

void KeysView::mouseDown (const juce::MouseEvent& e)
{
    play (e);
}

void KeysView::mouseDrag (const juce::MouseEvent& e)
{
    play (e);
}

void KeysView::mouseUp (const juce::MouseEvent&)
{
    release();
}

void KeysView::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto bg = ctx.bg;
    const bool dark = (float) juce::jmax (bg.getRed(), bg.getGreen(), bg.getBlue()) / 255.0f < 0.5f;
    const juce::Colour whiteKey (dark ? 0xFFC9CDD3u : 0xFFFBFBFCu);
    const juce::Colour blackKey (dark ? 0xFF0F1012u : 0xFF3A3D44u);
    const auto mark = ctx.accent.withAlpha ((juce::uint8) 0x8C);
    const float w = W / 128.0f;

    for (int n = 0; n < 128; ++n)
    {
        const float x = (float) n * w + 0.5f;
        const bool isBlack = black[n % 12];
        const bool on = isLit (n);

        g.setColour (on ? ctx.accent : isBlack ? blackKey : whiteKey);
        g.fillRect (x, 0.0f, w - 1.0f, isBlack ? blackLength * H : H);

        if (isBlack && ! on)
        {
            g.setColour (whiteKey);
            // 0.38 is 1 - blackLength: change both together.
            g.fillRect (x, blackLength * H, w - 1.0f, 0.38f * H);
        }

        // Marks every C; a lit one keeps its full accent colour.
        if (n % 12 == 0 && ! on)
        {
            g.setColour (mark);
            g.fillRect (x, H - 3.0f, w - 1.0f, 3.0f);
        }
    }

    g.setColour (ctx.line);
    g.drawRect (getLocalBounds(), 1);
}

} // namespace smpui
