#include "editor/BoxRaster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const juce::Colour ground (0xFFF6F7F8u);

    juce::Image blank (int w = 64, int h = 48)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        image.clear (image.getBounds(), ground);
        return image;
    }

    int difference (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
    }

    struct Box
    {
        juce::Rectangle<float> area;
        float corner, thickness;
        juce::Colour fill, line;
    };

    juce::Image byFramework (const Box& b)
    {
        auto image = blank();
        juce::Graphics g (image);
        g.setColour (b.fill);
        g.fillRoundedRectangle (b.area, b.corner);
        if (b.thickness > 0.0f)
        {
            g.setColour (b.line);
            g.drawRoundedRectangle (b.area, b.corner, b.thickness);
        }
        return image;
    }

    juce::Image byRaster (const Box& b, smpui::BoxRaster& raster)
    {
        auto image = blank();
        raster.target (image);
        raster.box (b.area, b.corner, b.fill, b.line, b.thickness);
        raster.flush();
        return image;
    }
}

TEST (BoxRaster, DrawsWhatTheFrameworkDraws)
{
    const juce::Colour orange (0xCCFF6A1Au), blue (0x212F80EDu), edge (0xF2FF6A1Au), pale (0x4C2F80EDu);
    const Box boxes[] {
        { { 10.0f, 8.0f, 30.0f, 20.0f }, 2.0f, 1.0f, orange, edge },            // on whole pixels
        { { 10.5f, 8.5f, 29.0f, 19.0f }, 2.0f, 1.0f, orange, edge },            // on half pixels
        { { 3.125f, 5.3f, 5.3125f, 34.7f }, 2.0f, 1.0f, blue, pale },           // a one-key zone
        { { 3.125f, 5.3f, 5.3125f, 34.7f }, 2.0f, 2.0f, orange, edge },         // ... selected
        { { 20.7f, 30.2f, 40.0f, 12.9f }, 2.0f, 2.0f, orange, edge },           // past the right and bottom edges
        { { -3.4f, -2.2f, 12.0f, 10.0f }, 2.0f, 1.0f, orange, edge },           // past the left and top edges
        { { 7.0f, 7.0f, 1.6f, 1.2f }, 2.0f, 1.0f, orange, edge },               // smaller than its corners
        { { 12.25f, 6.5f, 2.0f, 5.0f }, 0.0f, 0.0f, juce::Colours::white, {} }, // a square tick
    };

    smpui::BoxRaster raster;
    for (const auto& b : boxes)
    {
        SCOPED_TRACE (b.area.toString() + " thickness " + juce::String (b.thickness));
        const auto want = byFramework (b);
        const auto got = byRaster (b, raster);

        // Straight edges and insides match to rounding; the tiny corners are
        // shaded by distance rather than by area, a little differently.
        int worst = 0, worstCorner = 0;
        for (int y = 0; y < want.getHeight(); ++y)
            for (int x = 0; x < want.getWidth(); ++x)
            {
                const int d = difference (got.getPixelAt (x, y), want.getPixelAt (x, y));
                const float cx = juce::jlimit (b.area.getX(), b.area.getRight(), x + 0.5f);
                const float cy = juce::jlimit (b.area.getY(), b.area.getBottom(), y + 0.5f);
                const bool nearCorner = (std::abs (cx - b.area.getX()) < 4.0f || std::abs (cx - b.area.getRight()) < 4.0f)
                                     && (std::abs (cy - b.area.getY()) < 4.0f || std::abs (cy - b.area.getBottom()) < 4.0f);
                (nearCorner ? worstCorner : worst) = juce::jmax (nearCorner ? worstCorner : worst, d);
            }

        EXPECT_LE (worst, 3);
        EXPECT_LE (worstCorner, 28);
    }
}

TEST (BoxRaster, BoxesOverEachOtherKeepTheirOrder)
{
    // Rows of boxes side by side, as slices lie, with others across them: the
    // bands that wait to go down together must still go down in order.
    juce::Random random (1234);
    std::vector<Box> boxes;
    const float rows[] { 2.5f, 17.25f, 30.0f };
    for (int i = 0; i < 400; ++i)
    {
        const bool slice = random.nextInt (4) != 0;
        const float x = (float) random.nextInt (60 * 16) / 16.0f - 2.0f;
        const float y = slice ? rows[random.nextInt (3)] : (float) random.nextInt (44 * 8) / 8.0f - 2.0f;
        const float w = slice ? 5.3125f : 1.0f + (float) random.nextInt (30 * 4) / 4.0f;
        const float h = slice ? 13.0f : 1.0f + (float) random.nextInt (30 * 4) / 4.0f;
        const auto colour = [&] { return juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                       (juce::uint8) random.nextInt (256), (juce::uint8) (20 + random.nextInt (236))); };
        boxes.push_back ({ { x, y, w, h }, 0.0f, random.nextBool() ? 1.0f : 2.0f, colour(), colour() });
    }

    auto want = blank();
    {
        juce::Graphics g (want);
        for (const auto& b : boxes)
        {
            g.setColour (b.fill);
            g.fillRect (b.area);
            g.setColour (b.line);
            g.drawRoundedRectangle (b.area, 0.0f, b.thickness);
        }
    }

    auto got = blank();
    smpui::BoxRaster raster;
    raster.target (got);
    for (const auto& b : boxes)
        raster.box (b.area, b.corner, b.fill, b.line, b.thickness);
    raster.flush();

    int worst = 0;
    double total = 0.0;
    for (int y = 0; y < want.getHeight(); ++y)
        for (int x = 0; x < want.getWidth(); ++x)
        {
            const int d = difference (got.getPixelAt (x, y), want.getPixelAt (x, y));
            worst = juce::jmax (worst, d);
            total += d;
        }

    // Rounding differs a little in each of the many layers a pixel lies under,
    // and boxes thinner than their outline are stroked a little differently;
    // boxes out of order are off by a hundred and more.
    EXPECT_LE (worst, 32);
    EXPECT_LT (total / (want.getWidth() * want.getHeight()), 2.5);
}

TEST (BoxRaster, ASharedShapeLandsWhereEachBoxIs)
{
    // Two boxes a whole number of pixels apart share one shape; each must
    // land in its own place, the second in the image's last columns.
    auto image = blank (40, 20);
    smpui::BoxRaster raster;
    raster.target (image);
    const juce::Colour c (0xFF27AE60u);
    raster.box ({ 2.25f, 3.625f, 6.0f, 10.0f }, 2.0f, c, c.darker (0.3f), 1.0f);
    raster.box ({ 33.25f, 5.625f, 6.0f, 10.0f }, 2.0f, c, c.darker (0.3f), 1.0f);
    raster.flush();

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const auto a = image.getPixelAt (x, y);
            if (x + 31 < 40 && y + 2 < 20)
                EXPECT_EQ (a, image.getPixelAt (x + 31, y + 2)) << x << "," << y;
        }

    // Nothing beyond either box was touched: the padding past a shape is clear.
    for (int y = 0; y < 20; ++y)
    {
        EXPECT_EQ (image.getPixelAt (10, y), ground) << y;
        EXPECT_EQ (image.getPixelAt (31, y), ground) << y;
    }
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ (image.getPixelAt (x, 19), ground) << x;
}

TEST (BoxRaster, CoverageOfARoundedBox)
{
    const juce::Rectangle<float> r (2.0f, 2.0f, 10.0f, 8.0f);
    const struct { int x, y; float cover; } cases[] {
        { 5, 5, 1.0f }, { 1, 5, 0.0f }, { 2, 5, 1.0f }, { 11, 5, 1.0f }, { 12, 5, 0.0f },
        { 2, 2, 0.315f }, { 3, 3, 1.0f }, { 2, 9, 0.315f }, { 11, 2, 0.315f },   // the area under the arc
    };

    for (const auto& c : cases)
        EXPECT_NEAR (smpui::BoxRaster::coverage (r, 2.0f, c.x, c.y), c.cover, 0.08f) << c.x << "," << c.y;

    EXPECT_NEAR (smpui::BoxRaster::coverage (r.translated (0.25f, 0.0f), 2.0f, 2, 5), 0.75f, 1.0e-6f);
    EXPECT_NEAR (smpui::BoxRaster::coverage (r, 0.0f, 2, 2), 1.0f, 1.0e-6f);
}
