#pragma once

// The photograph the photo benchmarks work on, and libjpeg-turbo's own decode as their reference.
#include "platform/imageview/PhotoBlob.h"

#include <QPainter>
#include <QRandomGenerator>
#include <jpeglib.h>
#include <memory>

namespace bench {

// A photograph-like picture: smooth gradients, shapes and grain, so the JPEG has a realistic size.
inline Photo makePhoto(int w, int h)
{
    Photo p;
    p.image = QImage(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(p.image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb((x * 255 / w + n) & 0xff, (y * 255 / h + n) & 0xff,
                           ((x + y) * 128 / (w + h) + 60 + n) & 0xff);
        }
    }
    QPainter painter(&p.image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(int(rng.bounded(360)), 120, 200));
        painter.drawEllipse(QPointF(rng.bounded(w), rng.bounded(h)), rng.bounded(w / 8) + 10,
                            rng.bounded(h / 8) + 10);
    }
    painter.end();
    p.dpiX = p.dpiY = 300;
    return p;
}

// 200 objects of every kind spread over a w x h photo.
inline ObjectBlock makeObjects(int w, int h)
{
    ObjectBlock b;
    QRandomGenerator rng(11);
    for (int i = 0; i < 200; ++i) {
        VectorObject o;
        o.kind = ObjectKind(i % kObjectKindCount);
        for (QPointF& p : o.points)
            p = QPointF(rng.bounded(w), rng.bounded(h));
        o.style.lineColor = Qt::red;
        o.style.lineWidth = 2;
        o.style.endMark = LineEnd::Outwards;
        o.rulerUnit = ieuCENTIMETERS;
        b.objects << o;
    }
    return b;
}

// libjpeg-turbo alone: decode into a newly allocated buffer of 32-bit pixels, as any loader must.
// Returns the picture's width and height through `w` and `h` when asked.
inline void decodeReference(const QByteArray& jpeg, std::unique_ptr<unsigned char[]>& buffer,
                            int* w = nullptr, int* h = nullptr)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    buffer.reset(new unsigned char[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer.get() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (w) *w = int(cinfo.output_width);
    if (h) *h = int(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

} // namespace bench
