/*
 * A lambda fills the table during static initialisation, so static initialisers elsewhere must not
 * rely on it.
 */
#include "engine/Hann.h"

#include <cmath>

namespace smp
{

const std::array<float, 1025> hann = []
{
    std::array<float, 1025> w {};

    for (int i = 0; i < 1024; ++i)
        w[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * i / 1024.0));

    w[1024] = 0.0f;
    return w;
}();

} // namespace smp
