#include "platform/report/preview/ReportPreview.h"

#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinter.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

namespace {
constexpr int kPaperMargin = 12;
constexpr double kScreenDpi = 96.0;
} // namespace

// The paper, drawn from the page's display list at the zoom in force.
class PageCanvas : public QWidget
{
public:
    explicit PageCanvas(QWidget* parent) : QWidget(parent) {}

    void show(const ReportPage* page, double scale)
    {
        m_page = page ? *page : ReportPage();
        m_hasPage = page != nullptr;
        m_scale = scale;
        m_cache = QImage();
        const QSize paper = paperSize();
        setFixedSize(paper + QSize(2 * kPaperMargin, 2 * kPaperMargin));
        update();
    }
    QSize paperSize() const
    {
        return QSize(int(std::lround(m_page.size.width() / 25.4 * kScreenDpi * m_scale)),
                     int(std::lround(m_page.size.height() / 25.4 * kScreenDpi * m_scale)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QRect paper(QPoint(kPaperMargin, kPaperMargin), paperSize());
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 90));
        // The page is drawn once per page and zoom; scrolling only copies it.
        if (m_cache.size() != paper.size()) {
            m_cache = QImage(paper.size(), QImage::Format_RGB32);
            m_cache.fill(Qt::white);
            if (m_hasPage) {
                QPainter page(&m_cache);
                report::paintPage(page, m_page, QRectF(QPointF(0, 0), QSizeF(paper.size())));
            }
        }
        p.drawImage(paper.topLeft(), m_cache);
    }

private:
    ReportPage m_page;
    bool m_hasPage = false;
    double m_scale = 1.0;
    QImage m_cache;
};

ReportPreview::ReportPreview(QWidget* parent) : QScrollArea(parent), m_canvas(new PageCanvas(this))
{
    setObjectName(QStringLiteral("Preview"));
    setWidget(m_canvas);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    verticalScrollBar()->setTracking(true);
    horizontalScrollBar()->setTracking(true);
    refresh();
}

void ReportPreview::setPagePrinter(PagePrinter* printer)
{
    if (m_printer) disconnect(m_printer, nullptr, this, nullptr);
    m_printer = printer;
    if (m_printer) connect(m_printer, &PagePrinter::pagesChanged, this, [this] { setPageNumber(m_page); });
    m_page = 1;
    refresh();
}

int ReportPreview::pageCount() const
{
    return m_printer ? m_printer->pageCount() : 0;
}

void ReportPreview::setPageNumber(int page)
{
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    refresh();
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::zoomToFit()
{
    m_mode = ZoomMode::Fit;
    refresh();
}

void ReportPreview::zoomToWidth()
{
    m_mode = ZoomMode::Width;
    refresh();
}

void ReportPreview::setZoom(int percent)
{
    m_mode = ZoomMode::Percent;
    m_zoom = std::clamp(percent, 10, 800);
    refresh();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (m_mode != ZoomMode::Percent) refresh();
}

void ReportPreview::refresh()
{
    const ReportPage* page =
        (m_printer && m_page <= m_printer->pageCount()) ? &m_printer->page(m_page) : nullptr;
    const QSizeF mm = page ? page->size : a4Size();
    const QSizeF at100(mm.width() / 25.4 * kScreenDpi, mm.height() / 25.4 * kScreenDpi);
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * kPaperMargin, 2 * kPaperMargin);
    double scale = m_zoom / 100.0;
    if (m_mode == ZoomMode::Fit)
        scale = std::min(room.width() / at100.width(), room.height() / at100.height());
    else if (m_mode == ZoomMode::Width)
        scale = room.width() / at100.width();
    scale = std::max(scale, 0.05);
    if (m_mode != ZoomMode::Percent) m_zoom = int(std::lround(scale * 100));
    m_canvas->show(page, scale);
}
