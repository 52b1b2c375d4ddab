#pragma once

#include "platform/report/ReportPage.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// Writers of a page's vector content as Windows metafiles, readable by independent readers
// (libwmf, LibreOffice, Windows itself).
//
// Both map the page in hundredths of a millimetre (MM_ANISOTROPIC window of the page's size).
// Texts are written as fonts by face name and size (LOGFONT; the reader substitutes a face it
// lacks) with an advance for every character taken from the metrics our own layout used, so
// lines keep their length on the reader's side. Images are written as uncompressed device-
// independent bitmaps (24 bits) stretched into their box, at most 300 dpi of the box.
namespace metafile {

// An enhanced metafile (EMF); the reference device is the page at 96 dpi (referenceSize).
QByteArray enhanced(const ReportPage& page);
// A placeable Windows metafile (16-bit WMF with the Aldus header), 2540 units per inch.
// Texts are written in Windows-1252; characters outside it become "?".
QByteArray placeable(const ReportPage& page);

// The page's size in reference-device pixels (96 dpi).
QSize referenceSize(const ReportPage& page);

// Write the file; throw AppError when it cannot be written.
void saveEnhanced(const QString& path, const ReportPage& page);
void savePlaceable(const QString& path, const ReportPage& page);

} // namespace metafile
