#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Independent readers of the files the export writes, and the comparison of what they render with
// our own page raster.
namespace readers {

bool available(const QString& program);
// Runs a program; returns its exit code (-1 when it could not run) and its output.
int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
        int timeoutMs = 120000);

QImage viaDjpeg(const QString& jpegFile);
QImage viaWmf2gd(const QString& wmfFile, int width);
// LibreOffice's headless conversion to PNG (slow: seconds per file).
QImage viaLibreOffice(const QString& emfFile, const QString& workDir);
// Page 1 of a PDF at the given resolution.
QImage viaPdftoppm(const QString& pdfFile, int dpi, int page = 1);

// Mean absolute difference per channel (0 to 255) after scaling both images down to a common
// small size, so that anti-aliasing and font hinting weigh little and misplaced content a lot.
double difference(const QImage& a, const QImage& b, QSize at = QSize(199, 281));
// The smallest rectangle holding every pixel darker than near-white.
QRect contentBox(const QImage& image);
// difference() of the two images' content boxes: for readers that crop a picture to what it
// draws or fit it into a page of their own. Returns 255 when the boxes' shapes differ by more
// than 3 %.
double contentDifference(const QImage& a, const QImage& b, QSize at = QSize(199, 281));

} // namespace readers
