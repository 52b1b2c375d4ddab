#include "platform/imageview/VectorDocument.h"

namespace {
constexpr qsizetype kUndoLimit = 500;
}

VectorDocument::VectorDocument(QObject* parent) : QObject(parent) {}

const Photo& VectorDocument::photo() const
{
    if (!m_deferred.isNull()) {
        m_photo.image = decodeDeferredJpeg(m_deferred);
        dropDeferred();
    }
    return m_photo;
}

void VectorDocument::dropDeferred() const
{
    const bool lost = m_photo.image.isNull() && !m_deferred.isNull();
    m_deferred = DeferredJpeg();
    m_preview = QImage();
    // Data the header promised but that failed to decode: the photo is gone, as when it cannot be
    // read at all. Told later, as this may be asked in the middle of a paint.
    if (lost)
        QMetaObject::invokeMethod(const_cast<VectorDocument*>(this), &VectorDocument::photoChanged,
                                  Qt::QueuedConnection);
}

QSize VectorDocument::photoSize() const
{
    return m_deferred.isNull() ? m_photo.image.size() : m_deferred.size;
}

QImage VectorDocument::photoToShow(QSize shown) const
{
    if (!m_deferred.isNull()) {
        // The decoder rounds a reduced size up.
        const QSize full = m_deferred.size;
        auto reduced = [&](int d) { return QSize((full.width() + d - 1) / d, (full.height() + d - 1) / d); };
        for (int d : {8, 4, 2}) {
            const QSize r = reduced(d);
            if (r.width() < shown.width() || r.height() < shown.height()) continue;
            if (m_preview.size() != r) m_preview = decodeDeferredJpeg(m_deferred, d);
            if (!m_preview.isNull()) return m_preview;
            break;
        }
    }
    return photo().image;
}

void VectorDocument::setPhoto(Photo photo)
{
    m_photo = std::move(photo);
    m_deferred = DeferredJpeg();
    m_preview = QImage();
    Q_EMIT photoChanged();
}

double VectorDocument::dpiX() const
{
    return m_photo.dpiX > 0 ? m_photo.dpiX : measure::kAssumedDpi;
}
double VectorDocument::dpiY() const
{
    return m_photo.dpiY > 0 ? m_photo.dpiY : measure::kAssumedDpi;
}

void VectorDocument::load(const PhotoBlobRead& read)
{
    m_photo = read.photo;
    m_deferred = read.deferred;
    m_preview = QImage();
    m_undo.clear();
    m_redo.clear();
    m_objects = read.hasObjects ? read.block.objects : ObjectList();
    m_selected = QList<bool>(m_objects.size(), false);
    if (read.hasObjects) m_measureScale = read.block.measureScale;
    // The points belong to the photo shown before; the window gives this photo's own.
    m_points = PointLayer();
    Q_EMIT photoChanged();
    Q_EMIT objectsChanged();
    Q_EMIT pointsChanged();
    Q_EMIT selectionChanged();
    Q_EMIT scaleChanged();
}

void VectorDocument::setObjects(ObjectList objects)
{
    m_undo.clear();
    m_redo.clear();
    m_objects = std::move(objects);
    m_selected = QList<bool>(m_objects.size(), false);
    Q_EMIT objectsChanged();
    Q_EMIT selectionChanged();
}

void VectorDocument::setMeasureScale(double scale)
{
    if (scale == m_measureScale) return;
    m_measureScale = scale;
    Q_EMIT scaleChanged();
}

QList<int> VectorDocument::selection() const
{
    QList<int> list;
    for (qsizetype i = 0; i < m_selected.size(); ++i)
        if (m_selected[i]) list.append(int(i));
    return list;
}

void VectorDocument::setSelected(qsizetype i, bool on)
{
    if (i < 0 || i >= m_selected.size() || m_selected[i] == on) return;
    m_selected[i] = on;
    Q_EMIT selectionChanged();
}

void VectorDocument::clearSelection()
{
    if (!m_selected.contains(true)) return;
    m_selected.fill(false);
    Q_EMIT selectionChanged();
}

void VectorDocument::selectAll()
{
    m_selected.fill(true);
    Q_EMIT selectionChanged();
}

void VectorDocument::setObjectsHidden(bool hidden)
{
    if (hidden == m_hidden) return;
    m_hidden = hidden;
    Q_EMIT objectsChanged();
}

void VectorDocument::beginChange()
{
    if (m_changeDepth++ == 0) {
        m_before = m_objects;
        m_pointsBefore = m_points;
    }
}

void VectorDocument::endChange()
{
    if (m_changeDepth == 0 || --m_changeDepth > 0) return;
    const bool objects = m_objects != m_before;
    const bool points = m_points != m_pointsBefore;
    if (objects || points) {
        m_undo.append({m_before, m_objects, m_pointsBefore, m_points});
        if (m_undo.size() > kUndoLimit) m_undo.removeFirst();
        m_redo.clear();
    }
    m_before.clear();
    m_pointsBefore = PointLayer();
    if (objects) Q_EMIT edited();
    if (points) Q_EMIT pointsEdited();
}

void VectorDocument::changed()
{
    Q_EMIT objectsChanged();
}

int VectorDocument::addObject(const VectorObject& object)
{
    beginChange();
    m_objects.append(object);
    m_selected.append(false);
    endChange();
    changed();
    return int(m_objects.size() - 1);
}

void VectorDocument::moveObjects(const QList<int>& indexes, QPointF delta)
{
    if (delta.isNull()) return;
    beginChange();
    for (int i : indexes)
        if (i >= 0 && i < m_objects.size()) m_objects[i].moveBy(delta);
    endChange();
    changed();
}

void VectorDocument::setPoint(qsizetype i, int point, QPointF position)
{
    if (i < 0 || i >= m_objects.size() || point < 0 || point >= m_objects[i].pointCount()) return;
    beginChange();
    m_objects[i].points[point] = position;
    endChange();
    changed();
}

void VectorDocument::setStyle(qsizetype i, const ObjectStyle& style)
{
    if (i < 0 || i >= m_objects.size()) return;
    beginChange();
    m_objects[i].style = style;
    endChange();
    changed();
}

void VectorDocument::removeObject(qsizetype i)
{
    if (i < 0 || i >= m_objects.size()) return;
    beginChange();
    m_objects.removeAt(i);
    const bool wasSelected = m_selected.takeAt(i);
    endChange();
    changed();
    if (wasSelected) Q_EMIT selectionChanged();
}

void VectorDocument::setPointLayer(PointLayer layer)
{
    if (layer == m_points) return;
    m_points = std::move(layer);
    m_undo.clear();
    m_redo.clear();
    Q_EMIT pointsChanged();
}

void VectorDocument::placePoint(const QString& id, QPointF position)
{
    if (id.isEmpty() ||
        (m_points.points.value(id, QPointF(qQNaN(), qQNaN())) == position && !m_points.doubtful.contains(id)))
        return;
    beginChange();
    m_points.points.insert(id, position);
    m_points.doubtful.remove(id);
    endChange();
    Q_EMIT pointsChanged();
}

void VectorDocument::removePoint(const QString& id)
{
    if (!m_points.points.contains(id)) return;
    beginChange();
    m_points.points.remove(id);
    m_points.doubtful.remove(id);
    endChange();
    Q_EMIT pointsChanged();
}

void VectorDocument::proposePoints(PointLayer layer, std::optional<double> scale)
{
    const bool scaleStep = scale && *scale > 0 && *scale != m_measureScale;
    if (m_changeDepth > 0 || (layer == m_points && !scaleStep)) return;
    m_undo.append({m_objects, m_objects, m_points, layer, scaleStep, m_measureScale,
                   scaleStep ? *scale : m_measureScale});
    if (m_undo.size() > kUndoLimit) m_undo.removeFirst();
    m_redo.clear();
    const bool points = layer != m_points;
    m_points = std::move(layer);
    if (points) Q_EMIT pointsChanged();
    if (scaleStep) {
        setMeasureScale(*scale);
        Q_EMIT calibrated(*scale);
        Q_EMIT edited();
    }
    if (points) Q_EMIT pointsEdited();
}

bool VectorDocument::setReference(Reference which, QLineF line)
{
    if (!fitsReference(which, line)) return false;
    if (m_points.reference(which) == line) return true;
    beginChange();
    m_points.reference(which) = line;
    endChange();
    Q_EMIT pointsChanged();
    return true;
}

void VectorDocument::calibrate(double scale)
{
    if (scale == m_measureScale || m_changeDepth > 0) return;
    m_undo.append({m_objects, m_objects, m_points, m_points, true, m_measureScale, scale});
    if (m_undo.size() > kUndoLimit) m_undo.removeFirst();
    m_redo.clear();
    setMeasureScale(scale);
    Q_EMIT calibrated(scale);
    Q_EMIT edited();
}

void VectorDocument::restore(const ObjectList& objects)
{
    // The selection stays when the step kept the objects in place (a move, a resize, a property).
    const bool samePlaces = objects.size() == m_objects.size();
    m_objects = objects;
    if (!samePlaces) m_selected = QList<bool>(m_objects.size(), false);
    Q_EMIT objectsChanged();
    Q_EMIT selectionChanged();
}

void VectorDocument::restorePoints(const PointLayer& points)
{
    m_points = points;
    Q_EMIT pointsChanged();
}

void VectorDocument::undo()
{
    if (m_undo.isEmpty() || m_changeDepth > 0) return;
    Step step = m_undo.takeLast();
    const bool points = step.pointsBefore != step.pointsAfter;
    const bool objects = step.before != step.after || step.scaleStep;
    if (objects) restore(step.before);
    if (points) restorePoints(step.pointsBefore);
    if (step.scaleStep) {
        setMeasureScale(step.scaleBefore);
        Q_EMIT calibrated(step.scaleBefore);
    }
    m_redo.append(std::move(step));
    if (objects) Q_EMIT edited();
    if (points) Q_EMIT pointsEdited();
}

void VectorDocument::redo()
{
    if (m_redo.isEmpty() || m_changeDepth > 0) return;
    Step step = m_redo.takeLast();
    const bool points = step.pointsBefore != step.pointsAfter;
    const bool objects = step.before != step.after || step.scaleStep;
    if (objects) restore(step.after);
    if (points) restorePoints(step.pointsAfter);
    if (step.scaleStep) {
        setMeasureScale(step.scaleAfter);
        Q_EMIT calibrated(step.scaleAfter);
    }
    m_undo.append(std::move(step));
    if (objects) Q_EMIT edited();
    if (points) Q_EMIT pointsEdited();
}
