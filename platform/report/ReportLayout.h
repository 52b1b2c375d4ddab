#pragma once

#include "platform/report/ReportPage.h"

#include <QList>

// Lays out A4 reports in millimetres: a title band once at the top of the first page, detail bands
// one after the other, a page footer at the bottom of every page. Positions inside a band are
// relative to the band's top-left corner (inside the page margins).
namespace layout {

struct TextBox
{
    QRectF rect;
    QString text;
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = true;
    // Grows downwards with its content (pushing what lies below it down); otherwise text beyond
    // the box is not printed.
    bool grows = false;
    QColor color = Qt::black;
};

struct ImageBox
{
    QRectF rect;
    QByteArray data;        // encoded picture; empty prints an empty frame
    bool frame = true;      // a thin frame around the box
    bool keepAspect = true; // scaled to fit, centred; otherwise stretched
};

struct Line
{
    QPointF from;
    QPointF to;
    PenSpec pen;
};

struct Frame
{
    QRectF rect;
    PenSpec pen;
    QColor fill;
};

class Band
{
public:
    explicit Band(double height = 0.0) : m_height(height) {}

    double height() const { return m_height; }
    Band& text(TextBox box);
    Band& image(ImageBox box);
    Band& line(Line line);
    Band& frame(Frame frame);

    // The band's items with its growing texts laid out, relative to its top-left corner, and the
    // height it takes.
    struct Laid
    {
        std::vector<PageItem> items;
        double height = 0.0;
    };
    Laid layOut() const;

private:
    struct Element
    {
        std::variant<TextBox, ImageBox, Line, Frame> what;
        double top() const;
        double bottom() const;
    };
    double m_height;
    QList<Element> m_elements;
};

// Breaks text into lines of at most width millimetres (at spaces where it can, inside a word where
// it must; line feeds break too) and returns them as runs positioned from (0, 0) with the box's
// alignment, and the height they need.
struct WrappedText
{
    std::vector<TextRun> runs;
    double height = 0.0;
};
WrappedText wrapText(const QString& text, const FontSpec& font, double width, Qt::Alignment alignment,
                     bool wordWrap = true, QColor color = Qt::black);

class ReportLayout
{
public:
    explicit ReportLayout(QSizeF pageSize = a4Size(), double margin = 10.0);

    void setTitleBand(Band band) { m_title = std::move(band); }
    void addDetailBand(Band band) { m_details.append(std::move(band)); }
    void setFooterBand(Band band) { m_footer = std::move(band); }

    // The laid-out pages; a band that does not fit below what a page already holds starts a new
    // page, and a band taller than a whole page starts where it is and continues on the next page.
    Report build(const QString& title) const;

private:
    QSizeF m_pageSize;
    double m_margin;
    Band m_title;
    QList<Band> m_details;
    Band m_footer;
};

} // namespace layout
