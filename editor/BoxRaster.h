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
// shapes and copies them.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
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

    // Fills the box, then outlines it; a thickness of 0 draws no outline.
    // Coordinates are the image's pixels.
    void box (juce::Rectangle<float> area, float corner, juce::Colour fill, juce::Colour outline, float thickness);

    void rect (juce::Rectangle<float> area, juce::Colour colour) { box (area, 0.0f, colour, {}, 0.0f); }

    // How much of pixel (px, py) a rounded box covers, 0..1.
    static float coverage (juce::Rectangle<float> area, float corner, int px, int py);

    static constexpr size_t maxSprites = 4096;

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

    const Sprite& spriteFor (const Key& key);

    std::unique_ptr<juce::Image::BitmapData> data;
    std::unordered_map<Key, Sprite, KeyHash> sprites;
};

} // namespace smpui
