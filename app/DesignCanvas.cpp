#include "app/DesignCanvas.h"

#include <algorithm>

DesignCanvas::DesignCanvas(const QSize& designSize, QWidget* parent) : QWidget(parent), m_design(designSize)
{
}

void DesignCanvas::place(QWidget* w, const QRect& rect, int fontPixels)
{
    m_placements.append({w, rect, fontPixels});
    layoutChildren();
}

void DesignCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void DesignCanvas::layoutChildren()
{
    const double sx = double(width()) / m_design.width();
    const double sy = double(height()) / m_design.height();
    const double sf = std::min(sx, sy);
    for (const Placement& p : m_placements) {
        const QRect& r = p.rect;
        p.widget->setGeometry(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx),
                              qRound(r.height() * sy));
        if (p.fontPixels > 0) {
            QFont f = p.widget->font();
            f.setPixelSize(std::max(1, qRound(p.fontPixels * sf)));
            p.widget->setFont(f);
        }
    }
}
