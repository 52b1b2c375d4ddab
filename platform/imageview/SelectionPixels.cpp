#include "platform/imageview/SelectionPixels.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QPainterPath outline(const QList<QPolygonF>& selection)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QPolygonF& part : selection) {
        if (part.size() < 3) continue;
        path.addPolygon(part);
        path.closeSubpath();
    }
    return path;
}

} // namespace

QRect selectionRect(const QList<QPolygonF>& selection, QSize size)
{
    const QRectF bounds = outline(selection).boundingRect();
    if (bounds.isEmpty()) return {};
    // Pixels whose centres the bounds hold.
    const QRect pixels(QPoint(int(std::ceil(bounds.left() - 0.5)), int(std::ceil(bounds.top() - 0.5))),
                       QPoint(int(std::floor(bounds.right() - 0.5)), int(std::floor(bounds.bottom() - 0.5))));
    return pixels.intersected(QRect(QPoint(0, 0), size));
}

QImage copySelection(const QImage& picture, const QList<QPolygonF>& selection)
{
    const QRect rect = selectionRect(selection, picture.size());
    if (rect.isEmpty()) return {};
    QImage copy(rect.size(), QImage::Format_RGB32);
    if (copy.isNull()) return {};
    copy.fill(Qt::white);
    QPainter painter(&copy);
    painter.setClipPath(outline(selection).translated(-rect.topLeft()));
    painter.drawImage(QPoint(0, 0), picture, rect);
    return copy;
}

QImage replaceInside(const QImage& picture, const QList<QPolygonF>& selection, const QImage& patch)
{
    const QRect rect = selectionRect(selection, picture.size());
    QImage result = picture;
    if (rect.isEmpty() || patch.isNull()) return result;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipPath(outline(selection));
    painter.drawImage(rect.topLeft(), patch);
    return result;
}
