#pragma once

#include <QImage>

// Indexed page pictures (8-bit bitmaps, indexed PDF images) with a palette made for each page from
// its own colours, so that skin and other photographic tones keep their hue.
//
// - A page of at most 256 colours (a text page, anti-aliasing included) is kept exactly.
// - Otherwise the page's frequent flat colours (paper, text, rules: colours repeated by a pixel's
//   left or upper neighbour) get entries of their own and their pixels map to them exactly, with no
//   dithering noise. The other entries come from a variance-minimising median cut of the remaining
//   pixels, which are then error-diffused (Floyd-Steinberg, serpentine) where no exact entry fits.
//
// Every writer of indexed pages goes through here, so the same raster gets the same palette and the
// same indices in every file.
namespace imaging {

// The image as Indexed8 with its own colour table (at most 256 entries), with its resolution;
// alpha is dropped. A null image when memory runs out.
QImage toPagePalette(const QImage& image);

} // namespace imaging
