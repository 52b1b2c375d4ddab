#include "app/Tile.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

Tile::Tile(QWidget* parent) : Clickable<QFrame>(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
}

void Tile::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && onClick &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        guarded(onClick);
        return;
    }
    QFrame::keyPressEvent(event);
}

void Tile::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void Tile::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

void Tile::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus()) return;
    // The keyboard's place: a frame in the captions' colour.
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), std::max(2, width() / 130));
    p.setPen(pen);
    const int inset = pen.width() / 2 + 1;
    p.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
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
