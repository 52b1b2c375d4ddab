#pragma once

#include "platform/imageview/VectorDocument.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointF>

class QFont;
class QPainter;

// Draws a document's photo and its objects onto any painter at a zoom and a place: the image view
// paints through it, and so is every picture made without a window (the comparison's photographs,
// evaluation photographs of a sample exam), so they show exactly what the view shows.
class PhotoRenderer
{
public:
    explicit PhotoRenderer(const VectorDocument& document);

    // The zoom in percent and where the photo's top left corner lands.
    void setPlacement(double zoomPercent, QPointF origin);
    // How the labels of rulers and angles write their values.
    void setLabelDigits(int digits, int precision);
    // The document holds another photo: the copy kept at the size shown is stale.
    void forgetPhoto();

    QSizeF contentSize() const;
    QPointF toView(QPointF imagePoint) const;

    // The part of the photo within `rect`.
    void drawPhoto(QPainter& painter, const QRect& rect) const;
    // Every visible object, unless the document hides them.
    void drawObjects(QPainter& painter) const;
    void drawObject(QPainter& painter, const VectorObject& object) const;
    QString objectLabel(const VectorObject& object) const; // ruler length or angle value
    // The document's reference lines and anatomical points: each point a small cross with its name
    // from `names` (its identifier when not there), each reference in its own colour and named. A
    // doubtful point is drawn in its own colour, its name followed by "?".
    void drawPointLayer(QPainter& painter, const QHash<QString, QString>& names) const;
    // One reference line, also while it is being drawn.
    void drawReference(QPainter& painter, Reference which, QLineF line) const;
    static QColor referenceColor(Reference which);
    static QColor pointColor(bool doubtful = false);
    // Text to draw over the photo, with a halo of the contrasting shade; made once per text, font and colour.
    const QImage& labelImage(const QString& text, const QFont& font, const QColor& color) const;

private:
    const VectorDocument& m_document;
    double m_zoom = 100.0;
    QPointF m_origin;
    int m_digits = 2;
    int m_precision = 15;
    // The photo at the size shown, for zooms below 100, so a repaint never filters the full image.
    mutable QImage m_reduced;
    mutable double m_reducedFactor = 1.0;
    mutable QHash<QString, QImage> m_labels;
};

// A picture of `pixels` showing a photo blob and its objects at a zoom, centred as the view centres a
// smaller photo, on white.
QImage renderPhotoBlob(const QByteArray& blob, double zoomPercent, QSize pixels);
