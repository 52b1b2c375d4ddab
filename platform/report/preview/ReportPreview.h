#pragma once

#include "platform/report/PagePrinter.h"

#include <QPointer>
#include <QScrollArea>

class PageCanvas;

// Shows one page of a page printer at a time: zoom to fit, to the page width or a percentage
// (100 % draws the page at 96 pixels per inch), with scroll bars that track.
class ReportPreview : public QScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode
    {
        Percent,
        Fit,
        Width
    };

    explicit ReportPreview(QWidget* parent = nullptr);

    // Binds the control to a page printer (not owned); nullptr unbinds it.
    void setPagePrinter(PagePrinter* printer);
    PagePrinter* pagePrinter() const { return m_printer; }

    int pageNumber() const { return m_page; }
    // Clamped to the pages there are; 1 when there are none.
    void setPageNumber(int page);
    int pageCount() const;

    void zoomToFit();
    void zoomToWidth();
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QPointer<PagePrinter> m_printer;
    PageCanvas* m_canvas;
    int m_page = 1;
    int m_zoom = 100;
    ZoomMode m_mode = ZoomMode::Percent;
};
