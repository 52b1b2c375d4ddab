// Draws the pages of whatever report file the reader accepts, as Exportar's preview and raster export
// do. A crash, a sanitizer report or a drawing that does not end is a fault; the checksum is made
// right first so that mutations reach the pages.
#include "core/AppError.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <zlib.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the texts
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size) - 4);
    const quint32 crc = qToLittleEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()))));
    bytes.append(reinterpret_cast<const char*>(&crc), 4);
    Report report;
    try {
        report = reportfile::parse(bytes);
    } catch (const AppError&) {
        return 0;
    }
    // A small sheet: what is tested is that every page's items draw, not the raster's size.
    QImage sheet(150, 210, QImage::Format_RGB32);
    for (const ReportPage& page : report.pages) {
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        report::paintPage(painter, page, QRectF(sheet.rect()));
    }
    return 0;
}
