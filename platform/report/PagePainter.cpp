#include "platform/report/PagePainter.h"

#include "platform/imaging/ImageBytes.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace report {

QFont unitFont(const FontSpec& style)
{
    QFont font(style.family);
    font.setPixelSize(std::max(1, int(std::lround(style.pointSize * 25.4 / 72.0 * kUnitsPerMm))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

namespace {

QPen makePen(const PenSpec& style)
{
    if (!style.color.isValid()) return QPen(Qt::NoPen);
    QPen pen(style.color);
    pen.setWidthF(style.width * kUnitsPerMm);
    pen.setCosmetic(style.width <= 0.0);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

QRectF units(const QRectF& mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm,
                  mm.height() * kUnitsPerMm);
}

struct ItemPainter
{
    QPainter& p;

    void operator()(const TextRun& t) const
    {
        p.setFont(unitFont(t.font));
        p.setPen(t.color.isValid() ? t.color : QColor(Qt::black));
        const QPointF at = t.topLeft * kUnitsPerMm;
        p.drawText(QRectF(at, QSizeF(1e7, 1e7)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t.text);
    }
    void operator()(const LineItem& l) const
    {
        p.setPen(makePen(l.pen));
        p.drawLine(l.from * kUnitsPerMm, l.to * kUnitsPerMm);
    }
    void operator()(const RectItem& r) const
    {
        p.setPen(makePen(r.pen));
        p.setBrush(r.brush.isValid() ? QBrush(r.brush) : QBrush(Qt::NoBrush));
        p.drawRect(units(r.rect));
    }
    void operator()(const ImageItem& i) const
    {
        const QImage image = imaging::decodeStoredImage(i.data);
        if (image.isNull()) return; // a damaged picture leaves its box empty
        p.drawImage(units(i.rect), image);
    }
};

} // namespace

void paintPage(QPainter& painter, const ReportPage& page, const QRectF& target)
{
    if (page.size.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.topLeft());
    painter.scale(target.width() / (page.size.width() * kUnitsPerMm),
                  target.height() / (page.size.height() * kUnitsPerMm));
    painter.setClipRect(QRectF(0, 0, page.size.width() * kUnitsPerMm, page.size.height() * kUnitsPerMm));
    const ItemPainter draw{painter};
    for (const PageItem& item : page.items)
        std::visit(draw, item);
    painter.restore();
}

QSize pagePixelSize(const ReportPage& page, double dpi)
{
    return QSize(int(std::lround(page.size.width() / 25.4 * dpi)),
                 int(std::lround(page.size.height() / 25.4 * dpi)));
}

QImage renderPage(const ReportPage& page, double dpi, QImage::Format format)
{
    const QSize size = pagePixelSize(page, dpi);
    // Painting into RGB888 directly is slow in Qt's raster engine: paint at 32 bits, convert after.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    canvas.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        paintPage(painter, page, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (format == QImage::Format_RGB32) return canvas;
    return canvas.convertToFormat(format);
}

} // namespace report
