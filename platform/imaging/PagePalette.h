#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

// The fixed 256-colour palette of indexed page pictures (8-bit bitmaps, indexed PDF images): a
// 6 x 6 x 6 colour cube (levels 0, 51, ..., 255) followed by 40 greys, eight evenly spaced between
// each pair of the cube's greys, so that anti-aliased black text on white paper keeps a fine grey
// ramp while photographs still get every hue. Every writer of indexed pages maps through here, so
// the same raster gets the same indices in every file.
namespace imaging {

const QList<QRgb>& pagePalette();

// Maps count pixels of packed 8-bit R, G, B to the index of their nearest palette colour
// (Euclidean distance in RGB; on a tie the cube colour), by table look-ups rather than a search.
void mapToPagePalette(const uchar* rgb, int count, uchar* indices);

// The image as Indexed8 in the page palette, with its resolution; alpha is dropped.
QImage toPagePalette(const QImage& image);

} // namespace imaging
