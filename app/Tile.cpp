#include "app/Tile.h"

#include <algorithm>

Tile::Tile(QWidget* parent) : Clickable<QFrame>(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::NoFrame);
}

void Tile::setParts(QLabel* icon, QLabel* caption)
{
    m_icon = icon;
    m_caption = caption;
    resizeEvent(nullptr);
}

void Tile::resizeEvent(QResizeEvent* event)
{
    if (event) QFrame::resizeEvent(event);
    if (!m_icon || !m_caption) return;
    const double sx = double(width()) / kDesignSize.width();
    const double sy = double(height()) / kDesignSize.height();
    const double s = std::min(sx, sy);
    const int side = qRound(49 * s);
    m_icon->setGeometry(qRound(12 * sx), (height() - side) / 2, side, side);
    const int left = qRound(64 * sx);
    m_caption->setGeometry(left, 0, width() - left - qRound(5 * sx), height());
    QFont f = m_caption->font();
    f.setPixelSize(std::max(1, qRound(20 * s)));
    m_caption->setFont(f);
}
