/*
 * Compares a text line that keeps its layout with JUCE's own drawText, pixel by pixel. Both paths
 * draw the same case onto equal transparent images, at the same scale, and the images are then
 * compared; a separate count of inked pixels guards against comparing blanks. One line object is
 * reused across cases, so a layout kept too long shows up as a difference.
 */
#include "editor/Fonts.h"
#include "editor/TextLine.h"

#include <gtest/gtest.h>

namespace
{
    struct Line
    {
        juce::String text;
        float height;
        bool bold;
        juce::Rectangle<float> area;
        juce::Justification justification;
        bool ellipsis;
    };

    // The image is cleared to transparent and uses JUCE's software renderer. The scale is added
    // before draw runs, so the boxes grow with it while the image stays 200 by 60: a box ending at
    // y 46.25 ends near 57.8 at 1.25 and still fits.
    template <typename Draw>
    juce::Image drawn (float scale, Draw&& draw)
    {
        juce::Image image (juce::Image::ARGB, 200, 60, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (juce::Colour (0xFF202124u));
        draw (g);
        return image;
    }

    juce::Image byFramework (const Line& l, float scale)
    {
        return drawn (scale, [&] (juce::Graphics& g)
                      {
                          g.setFont (smpui::fnt (l.height, l.bold));
                          g.drawText (l.text, l.area, l.justification, l.ellipsis);
                      });
    }

    // The line is passed in by reference so that its kept layout can live on from one drawing to
    // the next.
    juce::Image byLine (smpui::TextLine& line, const Line& l, float scale)
    {
        return drawn (scale, [&] (juce::Graphics& g)
                      { line.draw (g, l.text, smpui::fnt (l.height, l.bold), l.area, l.justification, l.ellipsis); });
    }

    int pixelsApart (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }

    // Any alpha above 0 counts, which works because the image starts out fully transparent.
    int inked (const juce::Image& a)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }

    // The set includes a text too long for its box and a box at fractional coordinates, where a
    // rounded position would show.
    const Line lines[] = {
        { "0%", 11.5f, true, { 0.0f, 9.0f, 99.0f, 13.0f }, juce::Justification::centred, false },
        { "FILTER CUTOFF", 9.5f, true, { 3.0f, 2.0f, 120.0f, 12.0f }, juce::Justification::centredBottom, false },
        { "Low-Pass 12 with a long name", 12.0f, true, { 5.0f, 20.0f, 90.0f, 20.0f }, juce::Justification::centred, true },
        { "-9.0 dB", 13.0f, false, { 10.5f, 30.25f, 70.0f, 16.0f }, juce::Justification::centredLeft, false },
    };
}

// Kept layouts draw exactly what the framework draws, at the screen's own
// scale and scaled, and a line given new text, font or box is laid out anew.
TEST (TextLine, DrawsExactlyAsTheFrameworkDoesAndFollowsEveryChange)
{
    for (float scale : { 1.0f, 1.25f })
    {
        smpui::TextLine kept;   // one line carried through every case: each one changes it
        for (const auto& l : lines)
        {
            SCOPED_TRACE (l.text + " at " + juce::String (scale));
            const auto expected = byFramework (l, scale);
            // Two blank images would also be equal, so there must be something to compare.
            ASSERT_GT (inked (expected), 20);

            smpui::TextLine fresh;
            EXPECT_EQ (pixelsApart (byLine (fresh, l, scale), expected), 0);
            EXPECT_EQ (pixelsApart (byLine (kept, l, scale), expected), 0);
            EXPECT_EQ (pixelsApart (byLine (kept, l, scale), expected), 0) << "drawn again from the kept layout";
        }
    }

    // Only the ellipsis setting changes: the text must be cut anew.
    smpui::TextLine line;
    Line l = lines[2];
    l.ellipsis = false;
    byLine (line, l, 1.0f);
    l.ellipsis = true;
    EXPECT_EQ (pixelsApart (byLine (line, l, 1.0f), byFramework (l, 1.0f)), 0);
}

TEST (TextLine, EmptyTextOrABoxOutsideTheClipDrawsNothing)
{
    smpui::TextLine line;
    EXPECT_EQ (inked (drawn (1.0f, [&] (juce::Graphics& g)
                             { line.draw (g, {}, smpui::fnt (12.0f, true), { 0, 0, 100, 20 }, juce::Justification::centred, false); })),
               0);
    // The box starts at x 300 on a 200-pixel image. Skipping it must not leave the line believing
    // its text is blank.
    EXPECT_EQ (inked (drawn (1.0f, [&] (juce::Graphics& g)
                             { line.draw (g, "Far", smpui::fnt (12.0f, true), { 300, 0, 100, 20 }, juce::Justification::centred, false); })),
               0);
    // The same line then drawn inside shows its text.
    EXPECT_GT (inked (drawn (1.0f, [&] (juce::Graphics& g)
                             { line.draw (g, "Far", smpui::fnt (12.0f, true), { 0, 0, 100, 20 }, juce::Justification::centred, false); })),
               20);
}
