#pragma once

// One line of text that a control draws on every paint. It is laid out exactly
// as Graphics::drawText lays it out, but the layout is kept here until the
// text, font or box changes: the framework's own layout cache holds only 128
// lines, fewer than one page shows, so a whole-window paint would otherwise
// lay out most of its texts again.

#include <juce_graphics/juce_graphics.h>

namespace smpui
{

class TextLine
{
public:
    // Draws in the graphics' current colour.
    void draw (juce::Graphics& g, const juce::String& text, const juce::Font& font,
               juce::Rectangle<float> area, juce::Justification justification, bool ellipsis)
    {
        if (text.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
            return;

        if (! laidOut || text != shownText || font != shownFont || area != shownArea
            || justification != shownJustification || ellipsis != shownEllipsis)
        {
            shownText = text;
            shownFont = font;
            shownArea = area;
            shownJustification = justification;
            shownEllipsis = ellipsis;
            glyphs.clear();
            glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), ellipsis);
            glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(),
                                  area.getWidth(), area.getHeight(), justification);
            laidOut = true;
        }

        glyphs.draw (g);
    }

private:
    juce::GlyphArrangement glyphs;
    juce::String shownText;
    juce::Font shownFont;
    juce::Rectangle<float> shownArea;
    juce::Justification shownJustification { 0 };
    bool shownEllipsis = false;
    bool laidOut = false;
};

} // namespace smpui
