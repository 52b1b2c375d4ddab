#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <variant>
#include <vector>

// A report is laid out once into pages; each page is a display list in millimetres from the page's
// top-left corner. The preview, the printer, the raster export and the metafile writers all play
// the same lists, so every output shows the same page.

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

// An invalid colour draws no outline. A width of 0 is the thinnest line the device draws.
struct PenSpec
{
    QColor color = Qt::black;
    double width = 0.0; // mm

    bool operator==(const PenSpec&) const = default;
};

// One line of text, already broken and positioned: the top-left corner of its line box.
struct TextRun
{
    QPointF topLeft;
    QString text;
    FontSpec font;
    QColor color = Qt::black;

    bool operator==(const TextRun&) const = default;
};

struct LineItem
{
    QPointF from;
    QPointF to;
    PenSpec pen;

    bool operator==(const LineItem&) const = default;
};

// An invalid brush leaves the rectangle unfilled.
struct RectItem
{
    QRectF rect;
    PenSpec pen;
    QColor brush;

    bool operator==(const RectItem&) const = default;
};

// An image kept as its encoded bytes (JPEG, PNG, BMP), drawn stretched into rect.
struct ImageItem
{
    QRectF rect;
    QByteArray data;

    bool operator==(const ImageItem&) const = default;
};

using PageItem = std::variant<TextRun, LineItem, RectItem, ImageItem>;

struct ReportPage
{
    QSizeF size{210.0, 297.0}; // mm
    std::vector<PageItem> items;

    bool operator==(const ReportPage&) const = default;
};

struct Report
{
    QString title;
    QList<ReportPage> pages;

    bool operator==(const Report&) const = default;
};

// The size of an A4 page in millimetres.
inline constexpr QSizeF a4Size()
{
    return QSizeF(210.0, 297.0);
}
