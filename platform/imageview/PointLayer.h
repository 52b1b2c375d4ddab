#pragma once

#include <QHash>
#include <QLineF>
#include <QPointF>
#include <QSet>
#include <QString>
#include <optional>

// The two references of a posture photograph.
enum class Reference : quint8
{
    Floor, // horizontal, where the feet stand
    Plumb, // vertical
};

// The anatomical points marked on a photo and its two reference lines, in image pixels. They are kept
// beside the objects and never enter the photo blob: the window that shows the photo stores them apart.
struct PointLayer
{
    QHash<QString, QPointF> points; // point identifier -> position
    std::optional<QLineF> floor;
    std::optional<QLineF> plumb;
    // Points proposed by the detection and not confirmed yet: drawn in their own colour, asked for
    // again, and measuring nothing until placed, dragged or confirmed.
    QSet<QString> doubtful;

    bool isEmpty() const { return points.isEmpty() && !floor && !plumb; }
    // The points placed or confirmed by the user: what the guided placement counts as done.
    QHash<QString, QPointF> confirmed() const
    {
        QHash<QString, QPointF> out = points;
        for (const QString& id : doubtful)
            out.remove(id);
        return out;
    }
    const std::optional<QLineF>& reference(Reference which) const
    {
        return which == Reference::Floor ? floor : plumb;
    }
    std::optional<QLineF>& reference(Reference which) { return which == Reference::Floor ? floor : plumb; }

    bool operator==(const PointLayer&) const = default;
};

// A line drawn in one drag: the floor when it runs nearer the horizontal, the plumb line otherwise.
Reference referenceOfLine(QLineF line);
// Whether `line` can be that reference: its ends at least a pixel apart and the line running the
// reference's way (a floor nearer the vertical would turn every height into a width).
bool fitsReference(Reference which, QLineF line);
