#include "editor/BoxRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace smpui
{

namespace
{
    struct Shape
    {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0;

        Shape() = default;
        Shape (juce::Rectangle<float> a, float corner)
            : x0 (a.getX()), y0 (a.getY()), x1 (a.getRight()), y1 (a.getBottom()),
              r (juce::jmax (0.0f, juce::jmin (corner, a.getWidth() * 0.5f, a.getHeight() * 0.5f)))
        {
        }

        bool empty() const { return ! (x1 > x0 && y1 > y0); }

        static float span (float p, float lo, float hi) { return juce::jlimit (0.0f, 1.0f, juce::jmin (p + 1.0f, hi) - juce::jmax (p, lo)); }
        float columnCover (int px) const { return span ((float) px, x0, x1); }
        float rowCover (int py) const { return span ((float) py, y0, y1); }

        // Rows whose centres lie clear of the rounded corners and which the
        // shape covers whole from top to bottom.
        bool straightRow (int py) const
        {
            const float cy = (float) py + 0.5f;
            return (float) py >= y0 && (float) (py + 1) <= y1 && cy >= y0 + r && cy <= y1 - r;
        }

        // The covered part of a pixel: the overlap with the box, and in a
        // corner the distance from the arc as a signed-distance edge.
        float cover (int px, int py, float hx, float vy) const
        {
            const float area = hx * vy;
            if (area <= 0.0f || r <= 0.0f)
                return area;

            const float cx = (float) px + 0.5f, cy = (float) py + 0.5f;
            const float ax = cx < x0 + r ? x0 + r : cx > x1 - r ? x1 - r : cx;
            const float ay = cy < y0 + r ? y0 + r : cy > y1 - r ? y1 - r : cy;

            if (ax == cx || ay == cy)
                return area;

            const float d = std::sqrt ((cx - ax) * (cx - ax) + (cy - ay) * (cy - ay)) - r;
            return juce::jmin (area, juce::jlimit (0.0f, 1.0f, 0.5f - d));
        }
    };

    struct Paint
    {
        float a, r, g, b;   // premultiplied, 0..255
    };

    Paint paintOf (juce::Colour c)
    {
        const float a = c.getFloatAlpha();
        return { 255.0f * a, (float) c.getRed() * a, (float) c.getGreen() * a, (float) c.getBlue() * a };
    }

    // The fill at coverage cf with the outline at coverage co over it, as one
    // premultiplied pixel (alpha, red, green, blue from the top byte down).
    uint32_t combine (const Paint& fill, float cf, const Paint& line, float co)
    {
        const float keep = cf * (1.0f - line.a * co * (1.0f / 255.0f));
        const auto byte = [] (float v) { return (uint32_t) (int) (juce::jmin (v, 255.0f) + 0.5f); };
        return (byte (line.a * co + fill.a * keep) << 24) | (byte (line.r * co + fill.r * keep) << 16)
             | (byte (line.g * co + fill.g * keep) << 8) | byte (line.b * co + fill.b * keep);
    }

    // dst = src + dst * (1 - src alpha), premultiplied, as the framework
    // blends. Plain integer steps without branches, so that the compiler does
    // many pixels at once; premultiplied values never carry into the next
    // byte, and a clear source pixel leaves the destination as it was.
    inline uint32_t blendPixel (uint32_t d, uint32_t s) noexcept
    {
        const uint32_t keep = 256u - (s >> 24);
        const uint32_t rb = (s & 0x00ff00ffu) + ((((d & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu);
        const uint32_t ag = ((s >> 8) & 0x00ff00ffu) + (((((d >> 8) & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu);
        return rb | (ag << 8);
    }

    constexpr int chunk = 8;   // sprites are this many pixels wide, or a multiple

    inline void blendRow (uint32_t* __restrict dst, const uint32_t* __restrict src, int n) noexcept
    {
        int i = 0;
        for (; i + chunk <= n; i += chunk)
            for (int k = 0; k < chunk; ++k)
                dst[i + k] = blendPixel (dst[i + k], src[i + k]);

        for (; i < n; ++i)
            dst[i] = blendPixel (dst[i], src[i]);
    }

    // The same row of pixels over `rows` lines, `stride` bytes apart.
   #if defined (__GNUC__) && defined (__x86_64__) && ! defined (__clang__)
    __attribute__ ((target_clones ("avx2", "default")))
   #endif
    void blendBand (juce::uint8* first, int stride, int rows, const uint32_t* src, int n) noexcept
    {
        for (int y = 0; y < rows; ++y)
            blendRow (reinterpret_cast<uint32_t*> (first + (size_t) y * (size_t) stride), src, n);
    }
}

void BoxRaster::target (juce::Image& image)
{
    jassert (image.getFormat() == juce::Image::ARGB);

    // Whatever still waits belonged to the last image, which may be gone.
    bands.clear();
    data = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::readWrite);
}

float BoxRaster::coverage (juce::Rectangle<float> area, float corner, int px, int py)
{
    const Shape s (area, corner);
    return s.cover (px, py, s.columnCover (px), s.rowCover (py));
}

size_t BoxRaster::KeyHash::operator() (const Key& k) const noexcept
{
    size_t h = 1469598103934665603ull;
    for (float f : { k.x, k.y, k.w, k.h, k.corner, k.thickness })
    {
        uint32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return ((h ^ k.fill) * 1099511628211ull) ^ k.line;
}

const BoxRaster::Sprite& BoxRaster::spriteFor (const Key& key)
{
    if (auto found = sprites.find (key); found != sprites.end())
        return found->second;

    // A map of slices has a few box shapes in many places; past its budget
    // the cache starts again rather than grow without end.
    if (cachedPixels >= maxCachedPixels)
    {
        sprites.clear();
        cachedPixels = 0;
    }

    const juce::Rectangle<float> area (key.x, key.y, key.w, key.h);
    const bool outlined = key.thickness > 0.0f && (key.line >> 24) != 0;
    const float half = 0.5f * key.thickness;
    const Shape fill (area, key.corner);
    const Shape outer = outlined ? Shape (area.expanded (half), key.corner + half) : fill;
    const Shape inner = outlined ? Shape (area.reduced (half), juce::jmax (key.corner - half, 0.0f)) : Shape();
    const bool filled = ! fill.empty() && (key.fill >> 24) != 0;
    const bool hole = outlined && ! inner.empty();

    // Pixel (0, 0) of the sprite is the one holding the outer shape's top left.
    Sprite sprite;
    sprite.width = ((int) std::ceil (outer.x1) + chunk - 1) / chunk * chunk;   // clear pixels past the shape
    const int height = (int) std::ceil (outer.y1);
    const int n = sprite.width;

    std::vector<float> columns ((size_t) n * 3);
    float* hxF = columns.data();
    float* hxO = hxF + n;
    float* hxI = hxO + n;
    for (int j = 0; j < n; ++j)
    {
        hxF[j] = filled ? fill.columnCover (j) : 0.0f;
        hxO[j] = outlined ? outer.columnCover (j) : 0.0f;
        hxI[j] = hole ? inner.columnCover (j) : 0.0f;
    }

    const auto fp = paintOf (juce::Colour (key.fill)), lp = paintOf (juce::Colour (key.line));
    const auto addRow = [&] (int py)
    {
        const float vyF = filled ? fill.rowCover (py) : 0.0f;
        const float vyO = outlined ? outer.rowCover (py) : 0.0f;
        const float vyI = hole ? inner.rowCover (py) : 0.0f;

        for (int j = 0; j < n; ++j)
        {
            const float cf = filled ? fill.cover (j, py, hxF[j], vyF) : 0.0f;
            const float co = ! outlined ? 0.0f
                                        : juce::jmax (0.0f, outer.cover (j, py, hxO[j], vyO)
                                                                - (hole ? inner.cover (j, py, hxI[j], vyI) : 0.0f));
            sprite.pixels.push_back (combine (fp, cf, lp, co));
        }
    };

    const auto straight = [&] (int py)
    {
        return outer.straightRow (py) && (! filled || fill.straightRow (py)) && (! hole || inner.straightRow (py));
    };

    // The rows clear of every corner and edge form one band in the middle
    // and look alike: the sprite keeps one of them.
    int top = 0;
    while (top < height && ! straight (top))
        ++top;

    int bottom = height;
    while (bottom > top && ! straight (bottom - 1))
        --bottom;

    for (int py = 0; py < top; ++py)
        addRow (py);

    sprite.top = top;
    sprite.band = bottom - top;

    if (sprite.band > 0)
        addRow (top);

    for (int py = bottom; py < height; ++py)
        addRow (py);

    sprite.bottom = height - bottom;
    cachedPixels += sprite.pixels.size();
    return sprites.emplace (key, std::move (sprite)).first->second;
}

void BoxRaster::box (juce::Rectangle<float> area, float corner, juce::Colour fillColour, juce::Colour lineColour,
                     float thickness)
{
    jassert (data != nullptr);
    if (data == nullptr)
        return;

    const float half = thickness > 0.0f ? 0.5f * thickness : 0.0f;
    const int xs = (int) std::floor (area.getX() - half), ys = (int) std::floor (area.getY() - half);

    // Placed whole pixels away from the outer shape's top left, the box draws
    // the same pixels wherever it lies.
    const Key key { area.getX() - (float) xs, area.getY() - (float) ys, area.getWidth(), area.getHeight(), corner,
                    thickness, fillColour.getARGB(), lineColour.getARGB() };
    const auto& sprite = spriteFor (key);

    const int rows = sprite.top + sprite.band + sprite.bottom;
    const int x0 = juce::jmax (0, xs), x1 = juce::jmin (data->width, xs + sprite.width);
    const int y0 = juce::jmax (0, ys), y1 = juce::jmin (data->height, ys + rows);
    if (x0 >= x1 || y0 >= y1)
        return;

    const int n = x1 - x0;
    const int skip = x0 - xs;
    const int bandTop = ys + sprite.top, bandRows = sprite.band;

    // What is still pending under this box goes down first, except the band
    // of the same rows, which this box's band joins.
    Band* same = nullptr;
    for (auto& b : bands)
    {
        if (b.rows == 0)
            continue;
        if (b.top == bandTop && b.rows == bandRows && bandRows > 0)
            same = &b;
        else if (b.top < y1 && y0 < b.top + b.rows && b.minX < x1 && x0 < b.maxX)
            flushBand (b);
    }

    const auto blendRows = [&] (int firstRow, int count, const uint32_t* src)
    {
        const int r0 = juce::jmax (0, ys + firstRow), r1 = juce::jmin (data->height, ys + firstRow + count);
        if (r0 < r1)
            blendBand (data->getLinePointer (r0) + (size_t) x0 * 4, data->lineStride, r1 - r0, src + skip, n);
    };

    const uint32_t* src = sprite.pixels.data();
    for (int r = 0; r < sprite.top; ++r, src += sprite.width)
        blendRows (r, 1, src);

    if (bandRows > 0)
    {
        // Boxes side by side share their band's rows: one long row for all of
        // them is blended far faster than many short ones. Laid over what the
        // band holds already, the order of the boxes is kept.
        const int r0 = juce::jmax (0, bandTop), r1 = juce::jmin (data->height, bandTop + bandRows);
        if (r0 < r1)
        {
            if (same == nullptr)
                same = freeBand();

            same->top = bandTop;
            same->rows = bandRows;
            same->minX = juce::jmin (same->minX, x0);
            same->maxX = juce::jmax (same->maxX, x1);
            blendBand (reinterpret_cast<juce::uint8*> (same->pixels.data() + x0), 0, 1, src + skip, n);
        }
        src += sprite.width;
    }

    for (int r = 0; r < sprite.bottom; ++r, src += sprite.width)
        blendRows (sprite.top + sprite.band + r, 1, src);
}

BoxRaster::Band* BoxRaster::freeBand()
{
    for (auto& b : bands)
        if (b.rows == 0)
            return &b;

    if (bands.size() < maxBands)
    {
        bands.emplace_back();
        bands.back().pixels.assign ((size_t) data->width, 0u);
        return &bands.back();
    }

    flushBand (bands.front());
    return &bands.front();
}

void BoxRaster::flushBand (Band& b)
{
    if (b.rows > 0 && b.minX < b.maxX)
    {
        // Rows past the image's edges were never taken in.
        const int r0 = juce::jmax (0, b.top), r1 = juce::jmin (data->height, b.top + b.rows);
        if (r0 < r1)
            blendBand (data->getLinePointer (r0) + (size_t) b.minX * 4, data->lineStride, r1 - r0,
                       b.pixels.data() + b.minX, b.maxX - b.minX);
        std::fill (b.pixels.begin() + b.minX, b.pixels.begin() + b.maxX, 0u);
    }

    b.rows = 0;
    b.minX = std::numeric_limits<int>::max();
    b.maxX = 0;
}

void BoxRaster::flush()
{
    for (auto& b : bands)
        flushBand (b);
}

} // namespace smpui
