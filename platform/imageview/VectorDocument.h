#pragma once

#include "platform/imageview/PhotoBlob.h"
#include "platform/imageview/PointLayer.h"
#include "platform/imageview/VectorObject.h"

#include <QList>
#include <QObject>
#include <optional>

// What the view shows and edits: the photo, its objects with their selection, the defaults for
// the next object, the measure scale, and the anatomical points with their reference lines. Every
// change of the objects or the points is one undo step; a gesture that changes them many times (a
// drag) is grouped with beginChange() / endChange().
class VectorDocument : public QObject
{
    Q_OBJECT
public:
    explicit VectorDocument(QObject* parent = nullptr);

    // The photo in full resolution, for editing, measuring and saving. A photo loaded deferred is
    // decoded here when first asked for.
    const Photo& photo() const;
    // Its size in image pixels, known without decoding it.
    QSize photoSize() const;
    // The pixels to show the photo `shown` large from: while the full photo is not decoded, the
    // smallest reduction the decoder makes (1/2, 1/4, 1/8) that is still at least `shown` each way;
    // otherwise the full photo.
    QImage photoToShow(QSize shown) const;
    // Whether the full photo's pixels are in memory.
    bool photoDecoded() const { return m_deferred.isNull(); }
    // Replaces the photo; the objects stay.
    void setPhoto(Photo photo);
    // The photo's resolution, or the assumed one when it carries none.
    double dpiX() const;
    double dpiY() const;

    const ObjectList& objects() const { return m_objects; }
    qsizetype count() const { return m_objects.size(); }
    const VectorObject& object(qsizetype i) const { return m_objects[i]; }

    // Loading replaces photo, objects and scale and forgets selection, points and undo history.
    void load(const PhotoBlobRead& read);
    void setObjects(ObjectList objects);
    ObjectBlock block() const { return {m_objects, m_measureScale}; }
    QByteArray blob() const { return encodePhotoBlob(photo(), block()); }

    double measureScale() const { return m_measureScale; }
    void setMeasureScale(double scale);
    // A scale the user set by calibrating: one undo step of its own.
    void calibrate(double scale);

    const ObjectStyle& defaults() const { return m_defaults; }
    void setDefaults(const ObjectStyle& style) { m_defaults = style; }

    // Selection.
    bool isSelected(qsizetype i) const { return m_selected.value(i); }
    QList<int> selection() const;
    void setSelected(qsizetype i, bool on);
    void clearSelection();
    void selectAll();

    // Drawing only: hidden objects stay, keep their selection and are stored.
    bool objectsHidden() const { return m_hidden; }
    void setObjectsHidden(bool hidden);

    // Changes of the objects.
    int addObject(const VectorObject& object);
    void moveObjects(const QList<int>& indexes, QPointF delta);
    void setPoint(qsizetype i, int point, QPointF position);
    void setStyle(qsizetype i, const ObjectStyle& style);
    void removeObject(qsizetype i);
    void beginChange();
    void endChange();

    // The anatomical points and references: not part of the blob.
    const PointLayer& pointLayer() const { return m_points; }
    // Shows points kept elsewhere (another photo's, another view's): a new undo history starts, as
    // when a photo is loaded, so no step brings back points that do not belong here.
    void setPointLayer(PointLayer layer);
    // Placing a point, even where it already is, confirms it.
    void placePoint(const QString& id, QPointF position);
    void removePoint(const QString& id);
    // What a detection proposes, with the scale it measured when it measured one: one undo step.
    void proposePoints(PointLayer layer, std::optional<double> scale);
    // A line that does not fit the reference (fitsReference) is refused and false returned.
    bool setReference(Reference which, QLineF line);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

Q_SIGNALS:
    void photoChanged();
    void objectsChanged();
    void selectionChanged();
    void scaleChanged();
    // The scale was set by a calibration, or its undo or redo.
    void calibrated(double scale);
    // The user changed the objects (one undo step was made, undone or redone).
    void edited();
    void pointsChanged();
    // The user changed the points or references (one undo step was made, undone or redone).
    void pointsEdited();

private:
    struct Step
    {
        ObjectList before;
        ObjectList after;
        PointLayer pointsBefore;
        PointLayer pointsAfter;
        // A calibration's step changes the scale; the others leave it as the box has it now.
        bool scaleStep = false;
        double scaleBefore = 1.0;
        double scaleAfter = 1.0;
    };
    void changed();
    void dropDeferred() const;
    void restore(const ObjectList& objects);
    void restorePoints(const PointLayer& points);

    // A photo loaded deferred keeps its JPEG until the full pixels are asked for; what it was last
    // shown from is kept beside it.
    mutable Photo m_photo;
    mutable DeferredJpeg m_deferred;
    mutable QImage m_preview;
    ObjectList m_objects;
    QList<bool> m_selected;
    ObjectStyle m_defaults;
    double m_measureScale = 1.0;
    bool m_hidden = false;
    int m_changeDepth = 0;
    ObjectList m_before;
    PointLayer m_points;
    PointLayer m_pointsBefore;
    QList<Step> m_undo;
    QList<Step> m_redo;
};
