#pragma once

#include <QtGlobal>
#include <array>

// The fixed 256-colour palette of indexed page images: a 6 x 6 x 6 colour cube (levels 0, 51, ...,
// 255) followed by 40 greys between the cube's greys, so that anti-aliased black text on white
// paper keeps a fine grey ramp while photographs still get every hue.
namespace pagepalette {

struct Rgb
{
    quint8 r, g, b;
};

const std::array<Rgb, 256>& colours();

// Maps count pixels of packed 8-bit R, G, B to the index of their nearest palette colour
// (Euclidean distance in RGB), by table look-ups rather than a search.
void map(const uchar* rgb, int count, uchar* indices);

} // namespace pagepalette
