#pragma once

#include <QByteArray>
#include <QImage>

// Small picture files of every imported format, made here so nothing is downloaded. Shared by the
// tests and the fuzz seed generator.
namespace samples {

// Four coloured quadrants: any turn or mirror of it shows.
QImage quadrants(int width = 64, int height = 48);
// The colours of the quadrants: top-left, top-right, bottom-left, bottom-right.
QList<QColor> quadrantColors();

// PCX, run-length coded: 8-bit with the palette at the end, or 24-bit in three planes.
QByteArray pcx(const QImage& image, bool trueColour);
// Through Qt's writers (png, bmp, tiff, ico), with the resolution when dpi > 0.
QByteArray qtWritten(const QImage& image, const char* format, double dpi = 0);
// An icon file turned into a cursor (type 2, hot spot 0,0).
QByteArray cursor(const QImage& image);
// GIF through ImageMagick's convert; empty when it is not installed.
QByteArray gifViaImageMagick(const QImage& image);
// A JPEG with an EXIF segment carrying the orientation and, when dpiX > 0, the resolution.
QByteArray jpegWithExif(const QImage& stored, int orientation, double dpiX = 0, double dpiY = 0);
// What the frames of a sample AVI are stored as: Cinepak is a codec no camera writes.
enum class AviCodec
{
    Uncompressed,
    MotionJpeg,
    Cinepak
};
// An AVI of those frames; uncompressed ones are 24-bit and bottom-up, as Video for Windows writes them.
QByteArray avi(const QList<QImage>& frames, AviCodec codec = AviCodec::Uncompressed);
// Our report page writers' EMF and WMF of a page of coloured quadrants and a line of text.
QByteArray emfPage();
QByteArray wmfPage();
// The same page drawn by our own page painter at 96 dpi, the reference for both.
QImage pageReference();

} // namespace samples
