#pragma once

// The on-screen keyboard strip under the key map.

#include "editor/Ctx.h"

#include <array>
#include <cstdint>

namespace smpui
{

class KeysView : public juce::Component
{
public:
    explicit KeysView (Ctx& c) : ctx (c) {}

    Ctx& ctx;
    std::array<uint32_t, 4> lit {};   // bit n % 32 of word n / 32: key n sounding
    int heldNote = -1;
};

} // namespace smpui
