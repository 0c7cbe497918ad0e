// Reads screenshots for the real-window tests, quickly:
//   morvin_screen locate <png>            "x y scale": where the editor's root lies
//   morvin_screen pixel <png> <x> <y>     the colour there as RRGGBB
//   morvin_screen same <a> <b> <x> <y> <w> <h>   exit 0 when both show the same there

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    const juce::Colour accent (0xFFFF6A1Au);

    juce::Image load (const char* path)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (path)));
    }

    bool isAccent (const juce::Image::BitmapData& d, int x, int y)
    {
        return d.getPixelColour (x, y).withAlpha ((juce::uint8) 255) == accent;
    }

    int longestRun (const juce::Image::BitmapData& d, int y, int x0, int x1)
    {
        int best = 0, run = 0;
        for (int x = x0; x < x1; ++x)
        {
            run = isAccent (d, x, y) ? run + 1 : 0;
            best = juce::jmax (best, run);
        }
        return best;
    }

    // The accent bar at root (12, 10) gives the origin; the lit SAMPLE tab,
    // whose face starts at root y 347 and spans 118 pixels, gives the scale.
    // The tab is told from thinner accent lines (a selected layer tab's
    // underline is 2 pixels) by being wide over several rows above its caption.
    int locate (const juce::Image& image)
    {
        const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
        int bx = -1, by = -1;
        for (int y = 0; y < juce::jmin (200, d.height) && by < 0; ++y)
            for (int x = 0; x < juce::jmin (60, d.width); ++x)
                if (isAccent (d, x, y)) { bx = x; by = y; break; }

        if (by < 0)
            return 1;

        const int x0 = juce::jmin (d.width, bx + 150);
        for (int y = by + 150; y + 4 < d.height; ++y)
        {
            if (longestRun (d, y + 1, x0, d.width) >= 60 && longestRun (d, y + 4, x0, d.width) >= 60)
            {
                // The topmost row may be a rounded edge; the first full one is y or y + 1.
                const int top = longestRun (d, y, x0, d.width) >= 60 ? y : y + 1;
                const double s = (double) (top - by) / 337.0;
                std::printf ("%f %f %f\n", bx - 12.0 * s, by - 10.0 * s, s);
                return 0;
            }
        }
        return 1;
    }
}

int main (int argc, char** argv)
{
    const juce::String command (argc > 1 ? argv[1] : "");

    if (command == "locate" && argc == 3)
    {
        const auto image = load (argv[2]);
        return image.isValid() ? locate (image) : 2;
    }

    if (command == "pixel" && argc == 5)
    {
        const auto image = load (argv[2]);
        if (! image.isValid())
            return 2;
        const auto c = image.getPixelAt (std::atoi (argv[3]), std::atoi (argv[4]));
        std::printf ("%s\n", c.toDisplayString (false).toRawUTF8());
        return 0;
    }

    if (command == "same" && argc == 8)
    {
        const auto a = load (argv[2]), b = load (argv[3]);
        if (! a.isValid() || ! b.isValid())
            return 2;
        const int x = std::atoi (argv[4]), y = std::atoi (argv[5]), w = std::atoi (argv[6]), h = std::atoi (argv[7]);
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (a.getPixelAt (i, j) != b.getPixelAt (i, j))
                    return 1;
        return 0;
    }

    std::fprintf (stderr, "usage: morvin_screen locate <png> | pixel <png> <x> <y> | same <a> <b> <x> <y> <w> <h>\n");
    return 2;
}
