/*
 * Fills a palette by position from opaque 0xAARRGGBB literals, one list for each look, so the
 * order of the values must match the order in which Palette declares its fields.
 */
#include "editor/Palette.h"

namespace smpui
{

Palette Palette::forLook (bool dark)
{
    using C = juce::Colour;

    if (dark)
        return { C (0xFF15171Au), C (0xFF1E2125u), C (0xFF2C3037u), C (0xFF262A30u), C (0xFF3B4049u), C (0xFFEEF0F3u),
                 C (0xFF8B919Cu), C (0xFFFF6A1Au), C (0xFFFF8F4Du), C (0xFFFFB020u), C (0xFFE5484Du), C (0xFFFFFFFFu) };

    return { C (0xFFE6E8ECu), C (0xFFF6F7F8u), C (0xFFFFFFFFu), C (0xFFECEEF1u), C (0xFFC3C8D0u), C (0xFF17191Cu),
             C (0xFF555B66u), C (0xFFFF6A1Au), C (0xFFC24508u), C (0xFFFFB020u), C (0xFFD93A40u), C (0xFFFFFFFFu) };
}

} // namespace smpui
