#pragma once

// The see-through loop and crossfade areas over the waveform. Blending a
// wide area costs more than all the rest of the view, so over pixel columns
// that an area covers whole (or misses) the result is painted straight
// away in the opaque colours it gives: the area's background first, then
// the waveform in colours mixed with the area. Columns an area covers only
// in part, and the rounded corners, get the areas blended over them after
// the waveform. Blending is linear in what lies below, so both ways give
// the same picture.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace smpui
{

class WaveShading
{
public:
    static constexpr int dirty = -1;

    WaveShading (juce::Colour panelColour, int viewWidth) : panel (panelColour), width (viewWidth) {}

    // An area from x0 to x1. Ends far off the view are brought in to just
    // past its edges: the renderer's fixed-point coordinates overflow some
    // millions of pixels out, and no column on show can tell the difference.
    void add (float x0, float x1, juce::Colour colour)
    {
        const float reach = (float) width + 2.0f;
        areas[count++] = { juce::jlimit (-2.0f, reach, x0), juce::jlimit (-2.0f, reach, x1), colour };
    }

    // dirty, or which areas cover column n whole (bit k for area k).
    int kind (int n) const
    {
        int mask = 0;
        bool touched = false, part = false;

        for (int k = 0; k < count; ++k)
        {
            const auto& a = areas[k];
            if (a.x1 <= (float) n || a.x0 >= (float) (n + 1))
                continue;

            touched = true;
            if (a.x0 <= (float) n && a.x1 >= (float) (n + 1))
                mask |= 1 << k;
            else
                part = true;
        }

        return touched && (part || n < corner || n >= width - corner) ? dirty : mask;
    }

    // `c` seen through the areas of `mask`.
    juce::Colour through (juce::Colour c, int mask) const
    {
        for (int k = 0; k < count; ++k)
            if ((mask & (1 << k)) != 0)
                c = c.overlaidWith (areas[k].colour);
        return c;
    }

    // The areas' own backgrounds over the columns they cover whole.
    void paintBackgrounds (juce::Graphics& g, int height) const
    {
        forRuns ([&] (int from, int to, int k)
        {
            if (k > 0)
            {
                g.setColour (through (panel, k));
                g.fillRect (from, 0, to - from, height);
            }
        });
    }

    // The areas blended over the columns that are not done yet.
    void paintRest (juce::Graphics& g, float height) const
    {
        forRuns ([&] (int from, int to, int k)
        {
            if (k != dirty)
                return;

            juce::Graphics::ScopedSaveState keep (g);
            g.reduceClipRegion (from, 0, to - from, (int) std::ceil (height));

            for (int a = 0; a < count; ++a)
            {
                g.setColour (areas[a].colour);
                g.fillRect (juce::Rectangle<float> (areas[a].x0, 0.0f, areas[a].x1 - areas[a].x0, height));
            }
        });
    }

private:
    struct Area { float x0, x1; juce::Colour colour; };
    static constexpr int corner = 4;

    template <typename Fn>
    void forRuns (Fn&& fn) const
    {
        if (count == 0)
            return;

        int from = 0, k = kind (0);
        for (int n = 1; n <= width; ++n)
        {
            const int next = n < width ? kind (n) : dirty - 1;
            if (next != k)
            {
                fn (from, n, k);
                from = n;
                k = next;
            }
        }
    }

    juce::Colour panel;
    int width;
    Area areas[2] {};
    int count = 0;
};

} // namespace smpui
