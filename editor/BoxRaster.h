#pragma once

// Rounded, axis-aligned boxes filled and outlined with anti-aliased edges,
// written straight into an ARGB image. The key map repaints thousands of
// zone boxes at a time, far more than the framework's path renderer draws
// in a frame. The outline is the ring that a stroke of the given thickness
// along the box's edge covers.
//
// A box is drawn from a sprite: its rows along the corners and edges, and
// one row for the straight band between them. Boxes of the same size, look
// and position within a pixel share one, so a map of slices computes a few
// shapes and copies them. The bands of boxes that share their rows wait to
// be blended together as one long row, until something else is drawn over
// them; the order in which boxes cover each other is kept.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace smpui
{

class BoxRaster
{
public:
    // Draws into a software ARGB image from now on, in place.
    void target (juce::Image& image);

    // Part of what a box draws may wait to go down with its neighbours: this
    // puts it down. Call it before anything else draws on the image or reads
    // it, and before the next target.
    void flush();

    // Fills the box, then outlines it; a thickness of 0 draws no outline.
    // Coordinates are the image's pixels.
    void box (juce::Rectangle<float> area, float corner, juce::Colour fill, juce::Colour outline, float thickness);

    void rect (juce::Rectangle<float> area, juce::Colour colour) { box (area, 0.0f, colour, {}, 0.0f); }

    // How much of pixel (px, py) a rounded box covers, 0..1.
    static float coverage (juce::Rectangle<float> area, float corner, int px, int py);

    static constexpr size_t maxCachedPixels = 1 << 20;   // 4 MB of sprites
    static constexpr size_t maxBands = 32;

private:
    struct Key
    {
        float x, y, w, h, corner, thickness;   // the box from its sprite's top left pixel
        juce::uint32 fill, line;

        bool operator== (const Key& o) const noexcept
        {
            return x == o.x && y == o.y && w == o.w && h == o.h && corner == o.corner && thickness == o.thickness
                && fill == o.fill && line == o.line;
        }
    };

    struct KeyHash
    {
        size_t operator() (const Key& k) const noexcept;
    };

    struct Sprite
    {
        int width = 0, top = 0, band = 0, bottom = 0;   // rows above, in and below the band
        std::vector<uint32_t> pixels;                   // premultiplied: top rows, one band row, bottom rows
    };

    // Rows top .. top + rows - 1, all alike, still to be blended from minX to maxX.
    struct Band
    {
        int top = 0, rows = 0, minX = std::numeric_limits<int>::max(), maxX = 0;
        std::vector<uint32_t> pixels;   // as wide as the image, clear where nothing waits
    };

    const Sprite& spriteFor (const Key& key);
    Band* freeBand();
    void flushBand (Band& b);

    std::unique_ptr<juce::Image::BitmapData> data;
    std::unordered_map<Key, Sprite, KeyHash> sprites;
    size_t cachedPixels = 0;
    std::vector<Band> bands;
};

} // namespace smpui
