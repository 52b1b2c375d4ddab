#include "platform/report/ReportLayout.h"

#include "platform/imaging/ImageBytes.h"
#include "platform/report/PagePainter.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

namespace layout {

namespace {

void offset(PageItem& item, QPointF by)
{
    std::visit(
        [by](auto& i) {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>)
                i.topLeft += by;
            else if constexpr (std::is_same_v<T, LineItem>) {
                i.from += by;
                i.to += by;
            } else
                i.rect.translate(by);
        },
        item);
}

double topOf(const PageItem& item)
{
    return std::visit(
        [](const auto& i) -> double {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>)
                return i.topLeft.y();
            else if constexpr (std::is_same_v<T, LineItem>)
                return std::min(i.from.y(), i.to.y());
            else
                return i.rect.top();
        },
        item);
}

double bottomOf(const PageItem& item)
{
    return std::visit(
        [](const auto& i) -> double {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>)
                return i.topLeft.y() + QFontMetricsF(report::unitFont(i.font)).height() / report::kUnitsPerMm;
            else if constexpr (std::is_same_v<T, LineItem>)
                return std::max(i.from.y(), i.to.y());
            else
                return i.rect.bottom();
        },
        item);
}

// The picture's size from its header where the format gives it, so a photograph is decoded once,
// when it is drawn; empty for data no reader takes.
QSize pictureSize(const QByteArray& data)
{
    return imaging::storedImageSize(data);
}

} // namespace

WrappedText wrapText(const QString& text, const FontSpec& font, double width, Qt::Alignment alignment,
                     bool wordWrap, QColor color)
{
    WrappedText out;
    const QFont f = report::unitFont(font);
    const QFontMetricsF metrics(f);
    const double lineHeight = metrics.height() / report::kUnitsPerMm;
    const double widthUnits = width * report::kUnitsPerMm;
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    double y = 0.0;
    for (const QString& paragraph : paragraphs) {
        QStringList lines;
        if (!wordWrap || paragraph.isEmpty()) {
            lines << paragraph;
        } else {
            QTextLayout layout(paragraph, f);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.setCacheEnabled(true);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(widthUnits);
                lines << paragraph.mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
        }
        for (QString line : lines) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            TextRun run;
            run.font = font;
            run.color = color;
            run.text = line;
            double x = 0.0;
            if (alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
                const double w = metrics.horizontalAdvance(line) / report::kUnitsPerMm;
                x = (alignment & Qt::AlignRight) ? width - w : (width - w) / 2.0;
            }
            run.topLeft = QPointF(x, y);
            if (!line.isEmpty()) out.runs.push_back(run);
            y += lineHeight;
        }
    }
    out.height = y;
    return out;
}

double Band::Element::top() const
{
    return std::visit(
        [](const auto& e) -> double {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Line>)
                return std::min(e.from.y(), e.to.y());
            else
                return e.rect.top();
        },
        what);
}

double Band::Element::bottom() const
{
    return std::visit(
        [](const auto& e) -> double {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Line>)
                return std::max(e.from.y(), e.to.y());
            else
                return e.rect.bottom();
        },
        what);
}

Band& Band::text(TextBox box)
{
    m_elements.append({std::move(box)});
    return *this;
}
Band& Band::image(ImageBox box)
{
    m_elements.append({std::move(box)});
    return *this;
}
Band& Band::line(Line line)
{
    m_elements.append({std::move(line)});
    return *this;
}
Band& Band::frame(Frame frame)
{
    m_elements.append({std::move(frame)});
    return *this;
}

Band::Laid Band::layOut() const
{
    // Each growing text pushes down everything that starts at or below its original bottom.
    struct Growth
    {
        double bottom;
        double delta;
    };
    std::vector<Growth> growths;
    std::vector<WrappedText> wrapped(size_t(m_elements.size()));
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        if (const auto* t = std::get_if<TextBox>(&m_elements[i].what)) {
            wrapped[size_t(i)] =
                wrapText(t->text, t->font, t->rect.width(), t->alignment, t->wordWrap, t->color);
            if (t->grows && wrapped[size_t(i)].height > t->rect.height())
                growths.push_back({t->rect.bottom(), wrapped[size_t(i)].height - t->rect.height()});
        }
    }
    const auto shiftFor = [&](double top) {
        double shift = 0.0;
        for (const Growth& g : growths)
            if (g.bottom <= top + 1e-9) shift += g.delta;
        return shift;
    };

    Laid laid;
    laid.height = m_height + shiftFor(m_height);
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        const Element& e = m_elements[i];
        const double dy = shiftFor(e.top());
        std::visit(
            [&](const auto& el) {
                using T = std::decay_t<decltype(el)>;
                if constexpr (std::is_same_v<T, TextBox>) {
                    const WrappedText& w = wrapped[size_t(i)];
                    const double limit = el.grows ? std::max(w.height, el.rect.height()) : el.rect.height();
                    const double lineHeight =
                        QFontMetricsF(report::unitFont(el.font)).height() / report::kUnitsPerMm;
                    for (TextRun run : w.runs) {
                        // Clipped boxes keep only the lines that fit whole.
                        if (run.topLeft.y() + lineHeight > limit + 1e-6) break;
                        run.topLeft += el.rect.topLeft() + QPointF(0, dy);
                        laid.items.push_back(run);
                    }
                    laid.height = std::max(laid.height, el.rect.top() + dy + limit);
                } else if constexpr (std::is_same_v<T, ImageBox>) {
                    const QRectF box = el.rect.translated(0, dy);
                    const QSize size = pictureSize(el.data);
                    if (!size.isEmpty()) {
                        QRectF target = box;
                        if (el.keepAspect) {
                            QSizeF s = QSizeF(size).scaled(box.size(), Qt::KeepAspectRatio);
                            target = QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s);
                        }
                        laid.items.push_back(ImageItem{target, el.data});
                    }
                    if (el.frame) laid.items.push_back(RectItem{box, PenSpec{}, QColor()});
                } else if constexpr (std::is_same_v<T, Line>) {
                    laid.items.push_back(LineItem{el.from + QPointF(0, dy), el.to + QPointF(0, dy), el.pen});
                } else {
                    laid.items.push_back(RectItem{el.rect.translated(0, dy), el.pen, el.fill});
                }
            },
            e.what);
    }
    return laid;
}

ReportLayout::ReportLayout(QSizeF pageSize, double margin) : m_pageSize(pageSize), m_margin(margin) {}

Report ReportLayout::build(const QString& title) const
{
    Report report;
    report.title = title;
    const Band::Laid footer = m_footer.layOut();
    const double top = m_margin;
    const double bottom = m_pageSize.height() - m_margin - footer.height;
    const double left = m_margin;

    ReportPage page;
    page.size = m_pageSize;
    double y = top;
    bool pageHasDetail = false;
    const auto finishPage = [&] {
        for (PageItem item : footer.items) {
            offset(item, QPointF(left, bottom));
            page.items.push_back(std::move(item));
        }
        report.pages.append(std::move(page));
        page = ReportPage();
        page.size = m_pageSize;
        y = top;
        pageHasDetail = false;
    };
    const auto place = [&](Band::Laid laid) {
        // A band that no page could hold whole starts where it is, so no page is left with its
        // title alone.
        const bool fitsOnAPage = laid.height <= bottom - top + 1e-6;
        if (pageHasDetail && fitsOnAPage && y + laid.height > bottom + 1e-6) finishPage();
        // Items that do not fit continue on the next page, keeping their distance to each other.
        std::vector<PageItem> pending = std::move(laid.items);
        double consumed = 0.0;
        while (!pending.empty()) {
            std::vector<PageItem> later;
            double nextTop = -1.0;
            for (PageItem& item : pending) {
                const double itemTop = topOf(item) - consumed;
                const double itemBottom = bottomOf(item) - consumed;
                if (y + itemBottom <= bottom + 1e-6 || (y == top && itemTop <= 1e-6)) {
                    offset(item, QPointF(left, y - consumed));
                    page.items.push_back(std::move(item));
                } else {
                    nextTop = nextTop < 0 ? itemTop : std::min(nextTop, itemTop);
                    later.push_back(std::move(item));
                }
            }
            pageHasDetail = true;
            if (later.empty()) break;
            consumed += std::max(0.0, nextTop);
            finishPage();
            pending = std::move(later);
        }
        y += laid.height - consumed;
    };

    place(m_title.layOut());
    for (const Band& band : m_details)
        place(band.layOut());
    finishPage();
    return report;
}

} // namespace layout
