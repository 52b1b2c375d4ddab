#include "backup/FileCopyAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace {

void drawFolder(QPainter& p, const QRectF& r, bool open)
{
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(238, 196, 82));
    QPainterPath back;
    back.moveTo(r.left(), r.top() + 6);
    back.lineTo(r.left() + r.width() * 0.35, r.top() + 6);
    back.lineTo(r.left() + r.width() * 0.42, r.top());
    back.lineTo(r.right(), r.top());
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 214, 110));
    const double lift = open ? r.height() * 0.25 : 0.0;
    p.drawRect(QRectF(r.left(), r.top() + 10 + lift, r.width(), r.height() - 10 - lift));
}

void drawSheet(QPainter& p, const QPointF& centre, double angle)
{
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.setPen(QPen(QColor(60, 60, 80), 1));
    p.setBrush(Qt::white);
    const QRectF sheet(-8, -10, 16, 20);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(120, 140, 190), 1));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(-5, -6 + i * 4), QPointF(5, -6 + i * 4));
    p.restore();
}

} // namespace

FileCopyAnimation::FileCopyAnimation(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("Animate1"));
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = m_frame == kLastFrame ? 0 : m_frame + 1;
        update();
    });
}

void FileCopyAnimation::start()
{
    m_frame = 0;
    m_timer->start();
    update();
}

void FileCopyAnimation::stop()
{
    m_timer->stop();
    m_frame = 0;
    update();
}

bool FileCopyAnimation::isRunning() const
{
    return m_timer->isActive();
}

void FileCopyAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = std::min(34.0, height() * 0.55);
    const double w = h * 1.25;
    const QRectF from(24, height() - h - 2, w, h);
    const QRectF to(width() - 24 - w, height() - h - 2, w, h);
    drawFolder(p, from, m_timer->isActive());
    drawFolder(p, to, m_timer->isActive());
    if (!m_timer->isActive()) return;
    // The sheet rises out of one folder, arcs over and drops into the other, inside the widget.
    const double t = double(m_frame) / kLastFrame;
    const double x = from.center().x() + (to.center().x() - from.center().x()) * t;
    const double low = from.top() + 6;
    const double high = 12;
    const double y = low - std::sin(t * M_PI) * (low - high);
    drawSheet(p, QPointF(x, y), -20 + 40 * t);
}
