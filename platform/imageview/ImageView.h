#pragma once

#include "platform/imageview/HitTest.h"
#include "platform/imageview/Measure.h"
#include "platform/imageview/Modes.h"
#include "platform/imageview/PhotoRenderer.h"
#include "platform/imageview/VectorDocument.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <optional>

class QFont;
class QPainter;

// The vector image view: shows the document's photo at a zoom, with its objects, the image
// selection and the measuring hint, and turns mouse gestures into document operations according
// to the two mode sets.
class ImageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 10000.0;

    explicit ImageView(QWidget* parent = nullptr);

    VectorDocument* document() const { return m_document; }

    // Zoom in percent of the photo's pixel size. 0 or less is refused; more than kMaxZoom is
    // taken as kMaxZoom. The photo point at the centre of the view stays at the centre.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    // The zoom at which the whole photo is visible; a photo without width or height is not fitted. The
    // view keeps fitting it when its size changes (a bar shown under it), until another zoom is set.
    void fit();

    TMouseInteract mouseInteract() const { return m_modes.mouseInteract(); }
    void setMouseInteract(TMouseInteract modes);
    TVectorInteract vectorInteract() const { return m_modes.vectorInteract(); }
    void setVectorInteract(TVectorInteract modes);

    // The image selection: closed polygons in image pixels.
    const QList<QPolygonF>& selection() const { return m_selection; }
    void setSelection(const QList<QPolygonF>& parts);
    void removeSelection();
    // The polygon being drawn (not yet closed).
    const QPolygonF& openPolygon() const { return m_openPolygon; }

    // Measuring settings.
    int MUnit() const { return m_unit; }
    void setMUnit(int unit);
    double MeasureScale() const { return m_document->measureScale(); }
    void setMeasureScale(double scale) { m_document->setMeasureScale(scale); }
    int FloatDigits() const { return m_digits; }
    void setFloatDigits(int digits);
    int FloatPrecision() const { return m_precision; }
    void setFloatPrecision(int precision);
    measure::PixelSize pixelSize(int unit) const;
    QString objectLabel(const VectorObject& object) const; // ruler length or angle value
    // What a measuring object measures: a ruler's length in its unit, a line's in the view's unit, an
    // angle in degrees. Boxes measure nothing.
    std::optional<double> objectValue(const VectorObject& object) const;
    // The topmost visible, selectable object under a point of the view, or -1.
    int objectAt(QPointF viewPoint) const { return hitObject(viewPoint); }

    // The measuring hint box.
    bool hintVisible() const { return m_hintVisible; }
    QString hintText() const { return m_hintText; }

    QPointF toImage(QPointF viewPoint) const;
    QPointF toView(QPointF imagePoint) const;
    // Hides what only the editing needs (grips of the selected objects, the image selection, a gesture
    // under way, the measuring hint), so a picture taken of the view shows the photograph and its
    // objects alone.
    void setEditingMarksHidden(bool hidden);
    bool editingMarksHidden() const { return m_editingMarksHidden; }

    // The names the anatomical points are labelled with, by identifier.
    void setPointNames(const QHash<QString, QString>& names);

    // Paints the view's content into `painter` over `rect` (view coordinates); used by paintEvent.
    void paintContent(QPainter& painter, const QRect& rect);

Q_SIGNALS:
    // Raised before the hint box is drawn, with its text and value.
    void MeasureHint(const QString& text, double value);
    void zoomChanged(double zoom);
    void modesChanged();
    // vmPoints: a click that moved nothing, on the photo, in image pixels; the holder places a point.
    void pointClicked(QPointF imagePoint);
    // vmPoints: Backspace, Escape or Space, for the holder's guided placement.
    void pointKeyPressed(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Drag
    {
        None,
        Pan,
        SelectRect,
        Distance,
        NewObject,
        Move,
        Resize,
        PointPress,    // vmPoints: a click, or the start of a drag
        MovePoint,     // an anatomical point
        MoveReference, // a whole reference line
        MoveReferenceEnd,
        NewReference,
    };

    QPointF origin() const;
    QSizeF contentSize() const;
    void updateScrollBars();
    void scrollTo(QPointF imagePoint, QPointF viewPoint);
    void photoChanged();
    void updateHint(QPointF viewPoint);
    void showHint(const QString& text, double value, QPointF viewPoint);
    void hideHint();
    hittest::ViewMapping mapping() const;
    int hitObject(QPointF viewPoint) const;
    void resizeGrip(int index, int grip, QPointF imagePoint);
    void closePolygon();
    void updateCursor();
    void endDrag();
    void pressPoints(QPointF viewPoint);
    void dragPoints(QPointF viewPoint);
    void releasePoints(QPointF viewPoint);
    QPointF insidePhoto(QPointF imagePoint) const;

    void drawObject(QPainter& painter, const VectorObject& object) const;
    void drawSelection(QPainter& painter) const;
    void drawGestures(QPainter& painter) const;
    void drawHint(QPainter& painter) const;

    VectorDocument* m_document;
    InteractionModes m_modes;
    double m_zoom = 100.0;
    bool m_keepFit = false;
    int m_unit = ieuPIXELS;
    int m_digits = 2;
    int m_precision = 15;

    QList<QPolygonF> m_selection;
    QPolygonF m_openPolygon;
    QList<QPointF> m_anglePoints;

    Drag m_drag = Drag::None;
    QPointF m_pressView;  // view coordinates
    QPointF m_pressImage; // image coordinates
    QPointF m_lastImage;
    QPointF m_pointerView;
    bool m_pointerInside = false;
    int m_dragIndex = -1;
    int m_dragGrip = -1;
    // What a press in vmPoints took hold of.
    QString m_pressedPoint;
    hittest::ReferenceHit m_pressedReference;
    QPointF m_grabOffset; // image pixels from the pointer to what is dragged
    QHash<QString, QString> m_pointNames;

    bool m_hintVisible = false;
    bool m_editingMarksHidden = false;
    QString m_hintText;
    QPointF m_hintPos;
    measure::HintValue m_areaHint;
    measure::HintValue m_outlineHint;
    measure::HintValue m_distanceHint;

    // Placed afresh for each paint: the zoom and the scroll position are the view's.
    mutable PhotoRenderer m_renderer;
};
