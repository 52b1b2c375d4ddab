/*
 * Shows a document's photo with its objects and points, and turns mouse and key input into
 * selections, measurements and document edits. A press chooses a gesture from the current modes
 * and stores it in m_drag; moves and the release then act on that value, and painting previews it.
 * Geometry is kept in image pixels and converted through origin() and m_zoom, while click
 * thresholds are measured in view pixels. Gestures that edit existing objects or points open a
 * document change, which must be closed by the release or by endDrag(). Document signals and
 * setters schedule repaints, and the hint is recomputed whenever something it measures changes.
 */
#include "platform/imageview/ImageView.h"

#include "platform/imaging/Resample.h"

#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

ImageView::ImageView(QWidget* parent)
    : QAbstractScrollArea(parent), m_document(new VectorDocument(this)), m_renderer(*m_document)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    m_modes.setMouseInteract(TMouseInteract(miZoom) | miSelect);
    connect(m_document, &VectorDocument::photoChanged, this, &ImageView::photoChanged);
    connect(m_document, &VectorDocument::objectsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_document, &VectorDocument::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_document, &VectorDocument::pointsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_document, &VectorDocument::scaleChanged, this, [this] {
        // A new scale alters each measured value; updateHint() also hides the hint when no
        // measuring mode or distance drag is on.
        updateHint(m_hintPos);
        viewport()->update();
    });
}

// ---------------------------------------------------------------- geometry

QSizeF ImageView::contentSize() const
{
    const QSize s = m_document->photoSize();
    return QSizeF(s.width() * m_zoom / 100.0, s.height() * m_zoom / 100.0);
}

// View position of the image's top left corner, worked out per axis. Content 400 wide in a 1000
// wide viewport starts at 300; wider content scrolled by 120 starts at -120. Rounding down keeps
// the photo on whole view pixels.
QPointF ImageView::origin() const
{
    const QSizeF c = contentSize();
    const QSize v = viewport()->size();
    const double x = c.width() < v.width() ? (v.width() - c.width()) / 2.0 : -horizontalScrollBar()->value();
    const double y =
        c.height() < v.height() ? (v.height() - c.height()) / 2.0 : -verticalScrollBar()->value();
    return {std::floor(x), std::floor(y)};
}

// Inverse of toView(). It divides by m_zoom, which setZoom() keeps above zero.
QPointF ImageView::toImage(QPointF p) const
{
    return (p - origin()) * (100.0 / m_zoom);
}

QPointF ImageView::toView(QPointF p) const
{
    return p * (m_zoom / 100.0) + origin();
}

void ImageView::updateScrollBars()
{
    const QSizeF c = contentSize();
    const QSize v = viewport()->size();
    // Rounded up, so that a last fraction of a pixel can still be scrolled into view.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(c.width())) - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(c.height())) - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

// Scrolls so that the image point lies under the view point: x 500 at 200 percent under view x 300
// needs the value 700. The scroll bars clamp to their range, so updateScrollBars() has to run
// first after a zoom change.
void ImageView::scrollTo(QPointF imagePoint, QPointF viewPoint)
{
    horizontalScrollBar()->setValue(int(std::lround(imagePoint.x() * m_zoom / 100.0 - viewPoint.x())));
    verticalScrollBar()->setValue(int(std::lround(imagePoint.y() * m_zoom / 100.0 - viewPoint.y())));
}

void ImageView::setZoom(double percent)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(percent > 0)) return;
    m_keepFit = false;
    percent = std::min(percent, kMaxZoom);
    const QPointF centre(viewport()->width() / 2.0, viewport()->height() / 2.0);
    // Must be read before m_zoom changes: it is the image point now at the centre, which
    // scrollTo() puts back there.
    const QPointF keep = toImage(centre);
    m_zoom = percent;
    updateScrollBars();
    scrollTo(keep, centre);
    viewport()->update();
    Q_EMIT zoomChanged(m_zoom);
}

// Uses the tighter of the two ratios: a 2000 x 1000 photo in an 800 x 600 viewport gives 0.4 and
// 0.6, so 40 percent.
void ImageView::fit()
{
    const QSize s = m_document->photoSize();
    if (s.width() <= 0 || s.height() <= 0) return;
    const QSize v = viewport()->size();
    setZoom(std::min(double(v.width()) / s.width(), double(v.height()) / s.height()) * 100.0);
    // Set after setZoom(), which clears it. From here on resizeEvent() refits until another zoom
    // is set.
    m_keepFit = true;
}

// The selection, the open polygon and the angle points are in pixels of the previous photo, so
// they are dropped with it. The zoom is left as it is.
void ImageView::photoChanged()
{
    m_renderer.forgetPhoto();
    m_selection.clear();
    m_openPolygon.clear();
    m_anglePoints.clear();
    endDrag();
    updateScrollBars();
    viewport()->update();
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_keepFit && event->size() != event->oldSize())
        fit();
    else
        updateScrollBars();
}

void ImageView::scrollContentsBy(int, int)
{
    // The hint and the gesture lines are placed in view coordinates, so shifting the old pixels
    // would carry them along; everything is drawn again.
    viewport()->update();
}

// ---------------------------------------------------------------- modes

void ImageView::endDrag()
{
    // A drag cut short still closes its undo step, or the document would take no other.
    switch (m_drag) {
    case Drag::Move:
    case Drag::Resize:
    case Drag::MovePoint:
    case Drag::MoveReference:
    case Drag::MoveReferenceEnd:
        m_document->endChange();
        break;
    default:
        break;
    }
    m_drag = Drag::None;
}

// A pending polygon survives as long as the new modes still select, but angle points and a running
// drag do not. The vector modes are read back from m_modes after the change, because the hint
// depends on what is in force now.
void ImageView::setMouseInteract(TMouseInteract modes)
{
    m_modes.setMouseInteract(modes);
    if (!m_modes.selecting()) m_openPolygon.clear();
    m_anglePoints.clear();
    endDrag();
    if (!(m_modes.vectorInteract() & (TVectorInteract(vmArea) | vmPerimeter))) hideHint();
    updateCursor();
    viewport()->update();
    Q_EMIT modesChanged();
}

void ImageView::setVectorInteract(TVectorInteract modes)
{
    const TVectorInteract before = m_modes.vectorInteract();
    m_modes.setVectorInteract(modes);
    // Compares the modes in force before and after rather than the argument, so a call that
    // changes nothing leaves a running gesture alone.
    if (m_modes.vectorInteract() == before) return;
    m_anglePoints.clear();
    endDrag();
    if (!m_modes.selecting()) m_openPolygon.clear();
    // Area and perimeter show their hint at once, without waiting for a mouse move: at the pointer
    // if it is inside, otherwise in the middle of the viewport.
    if (m_modes.vectorInteract() & (TVectorInteract(vmArea) | vmPerimeter))
        updateHint(m_pointerInside ? m_pointerView
                                   : QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    else
        hideHint();
    updateCursor();
    viewport()->update();
    Q_EMIT modesChanged();
}

void ImageView::updateCursor()
{
    // Same precedence as in mousePressEvent(): scrolling is asked about before object selection.
    if (m_modes.mouseInteract() & miScroll)
        viewport()->setCursor(Qt::OpenHandCursor);
    else if (m_modes.vectorInteract() & vmObjectSelect)
        viewport()->setCursor(Qt::ArrowCursor);
    else
        viewport()->setCursor(Qt::CrossCursor);
}

void ImageView::setSelection(const QList<QPolygonF>& parts)
{
    m_selection = parts;
    m_openPolygon.clear();
    // The area and perimeter hints are computed from m_selection, so a visible one would show the
    // old value.
    if (m_hintVisible) updateHint(m_hintPos);
    viewport()->update();
}

void ImageView::removeSelection()
{
    if (m_selection.isEmpty() && m_openPolygon.isEmpty()) return;
    m_selection.clear();
    m_openPolygon.clear();
    if (m_hintVisible) updateHint(m_hintPos);
    viewport()->update();
}

// ---------------------------------------------------------------- measuring

void ImageView::setMUnit(int unit)
{
    m_unit = measure::unitFromInt(unit);
    if (m_hintVisible) updateHint(m_hintPos);
    viewport()->update();
}

void ImageView::setFloatDigits(int digits)
{
    m_digits = digits;
    // The renderer holds its own copy of both numbers for the object labels, so each setter passes
    // the pair on.
    m_renderer.setLabelDigits(m_digits, m_precision);
    if (m_hintVisible) updateHint(m_hintPos);
    viewport()->update();
}

void ImageView::setFloatPrecision(int precision)
{
    m_precision = precision;
    m_renderer.setLabelDigits(m_digits, m_precision);
    if (m_hintVisible) updateHint(m_hintPos);
    viewport()->update();
}

measure::PixelSize ImageView::pixelSize(int unit) const
{
    return measure::pixelSize(unit, m_document->dpiX(), m_document->dpiY(), m_document->measureScale());
}

QString ImageView::objectLabel(const VectorObject& o) const
{
    return m_renderer.objectLabel(o);
}

// A ruler is measured in the unit stored with it, a line in the view's current unit and an angle
// in degrees. Other kinds, such as boxes, have no value.
std::optional<double> ImageView::objectValue(const VectorObject& o) const
{
    switch (o.kind) {
    case ObjectKind::Ruler:
        return measure::distance(o.points[0], o.points[1], pixelSize(o.rulerUnit));
    case ObjectKind::Line:
        return measure::distance(o.points[0], o.points[1], pixelSize(m_unit));
    case ObjectKind::Angle:
        return measure::angleDegrees(o.points[0], o.points[1], o.points[2]);
    default:
        return std::nullopt;
    }
}

void ImageView::showHint(const QString& text, double value, QPointF viewPoint)
{
    m_hintText = text;
    m_hintPos = viewPoint;
    m_hintVisible = true;
    // Sent after the hint's state is stored, and on each call: a drag emits it for each mouse
    // move.
    Q_EMIT MeasureHint(m_hintText, value);
    viewport()->update();
}

void ImageView::hideHint()
{
    if (!m_hintVisible) return;
    m_hintVisible = false;
    viewport()->update();
}

// Recomputes the hint for the given position. A running distance drag comes first, then area, then
// perimeter; with none of them the hint is hidden.
void ImageView::updateHint(QPointF viewPoint)
{
    const TVectorInteract v = m_modes.vectorInteract();
    if (m_drag == Drag::Distance) {
        const QPointF d = viewPoint - m_pressView;
        const double value =
            m_distanceHint.shown(measure::screenDistance(d.x(), d.y(), m_zoom, pixelSize(m_unit)));
        showHint(measure::lengthText(value, m_unit, m_digits, m_precision), value, viewPoint);
    } else if (v & vmArea) {
        const double value = m_areaHint.shown(measure::selectionArea(m_selection, pixelSize(m_unit)));
        showHint(measure::areaText(value, m_unit, m_digits, m_precision), value, viewPoint);
    } else if (v & vmPerimeter) {
        double raw = measure::selectionOutline(m_selection, pixelSize(m_unit));
        // The perimeter also counts the polygon being drawn, with its last stretch running to the
        // pointer. The area above counts finished parts only.
        if (!m_openPolygon.isEmpty())
            raw += measure::openOutline(m_openPolygon, toImage(viewPoint), pixelSize(m_unit));
        const double value = m_outlineHint.shown(raw);
        showHint(measure::lengthText(value, m_unit, m_digits, m_precision), value, viewPoint);
    } else {
        hideHint();
    }
}

// ---------------------------------------------------------------- hit testing

hittest::ViewMapping ImageView::mapping() const
{
    return {m_zoom, origin()};
}

int ImageView::hitObject(QPointF viewPoint) const
{
    // Hidden objects cannot be hit, so a press over them acts as one on empty ground.
    if (m_document->objectsHidden()) return -1;
    return hittest::objectAt(m_document->objects(), mapping(), viewPoint);
}

void ImageView::resizeGrip(int index, int grip, QPointF p)
{
    const VectorObject& o = m_document->object(index);
    if (o.kind != ObjectKind::Box) {
        m_document->setPoint(index, grip, p);
        return;
    }
    // Box corners: 0 (p0), 1 (p1.x, p0.y), 2 (p1), 3 (p0.x, p1.y).
    QPointF a = o.points[0], b = o.points[1];
    // Each corner moves its own two coordinates and leaves the opposite corner fixed. For a box
    // from (10,10) to (50,40), pulling corner 1 to (60,5) sets b.x to 60 and a.y to 5; corner 3
    // stays at (10,40).
    switch (grip) {
    case 0:
        a = p;
        break;
    case 1:
        b.setX(p.x());
        a.setY(p.y());
        break;
    case 2:
        b = p;
        break;
    case 3:
        a.setX(p.x());
        b.setY(p.y());
        break;
    }
    // Both corners change as one step. During a drag this pair runs inside the change opened by
    // the press, so the calls nest.
    m_document->beginChange();
    m_document->setPoint(index, 0, a);
    m_document->setPoint(index, 1, b);
    m_document->endChange();
}

// ---------------------------------------------------------------- mouse

void ImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF pos = event->position();
    const QPointF img = toImage(pos);
    // The press is kept twice: in view pixels to tell a click from a drag, and in image pixels as
    // the start of the new shape.
    m_pressView = pos;
    m_pressImage = img;
    m_lastImage = img;
    const TMouseInteract mouse = m_modes.mouseInteract();
    const TVectorInteract vector = m_modes.vectorInteract();

    // The mouse modes are checked before the vector modes, so while one of them is on, no object
    // can be picked or drawn.
    if (mouse & miScroll) {
        m_drag = Drag::Pan;
        viewport()->setCursor(Qt::ClosedHandCursor);
    } else if (mouse & miSelect) {
        m_drag = Drag::SelectRect;
    } else if (mouse & miSelectPolygon) {
        // Pressing the first corner closes the polygon only once three corners exist; before that
        // the press adds another corner.
        if (m_openPolygon.size() >= 3 &&
            QLineF(toView(m_openPolygon.first()), pos).length() <= hittest::kGripReach) {
            closePolygon();
        } else {
            // The old selection goes when a new polygon gets its first corner, not when it is
            // closed.
            if (m_openPolygon.isEmpty()) m_selection.clear();
            m_openPolygon << img;
        }
    } else if (vector & vmObjectSelect) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        // With shift held the grips are ignored, so a shift click toggles an object even where one
        // of its grips lies.
        const hittest::GripHit grip =
            shift || m_document->objectsHidden()
                ? hittest::GripHit()
                : hittest::gripAt(m_document->objects(), m_document->selection(), mapping(), pos);
        // A grip of an object that is not sizeable falls through to the hit test below, so the
        // press can still start a move.
        if (grip.object >= 0 && m_document->object(grip.object).style.sizeable) {
            m_drag = Drag::Resize;
            m_dragIndex = grip.object;
            m_dragGrip = grip.grip;
            // Stays open for the whole drag, so its many small steps form one change.
            // mouseReleaseEvent() or endDrag() closes it.
            m_document->beginChange();
        } else if (const int hit = hitObject(pos); hit >= 0) {
            // Pressing an object that is already selected keeps the whole selection, so that a
            // group can be dragged by any of its members.
            if (shift)
                m_document->setSelected(hit, !m_document->isSelected(hit));
            else if (!m_document->isSelected(hit)) {
                m_document->clearSelection();
                m_document->setSelected(hit, true);
            }
            // False after a shift click that has just deselected the object: no move starts and no
            // change is opened.
            if (m_document->isSelected(hit)) {
                m_drag = Drag::Move;
                m_document->beginChange();
            }
        } else if (!shift) {
            m_document->clearSelection();
        }
    } else if (vector & vmDistance) {
        m_drag = Drag::Distance;
        updateHint(pos);
    } else if (vector & vmAngle) {
        // An angle is built from three separate presses, not a drag. The second one is the vertex,
        // as hittest::touches() draws both arms from points[1].
        m_anglePoints << img;
        if (m_anglePoints.size() == 3) {
            VectorObject o;
            o.kind = ObjectKind::Angle;
            o.points = {m_anglePoints[0], m_anglePoints[1], m_anglePoints[2]};
            o.style = m_document->defaults();
            m_anglePoints.clear();
            m_document->addObject(o);
        }
    } else if (vector & (TVectorInteract(vmLine) | vmBox | vmRuler)) {
        // Nothing enters the document yet: drawGestures() shows a preview, and the release adds
        // the object.
        m_drag = Drag::NewObject;
    } else if (vector & vmPoints) {
        pressPoints(pos);
    }
    // The previews run to m_pointerView, so it must match the press even when no move came before
    // it.
    m_pointerView = pos;
    viewport()->update();
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    const QPointF img = toImage(pos);
    // Panning takes its step in view pixels from the last position, read here before it is
    // overwritten. Image coordinates would not do, as scrolling itself shifts them.
    const QPointF previous = m_pointerView;
    m_pointerView = pos;
    m_pointerInside = true;
    switch (m_drag) {
    case Drag::Pan: {
        const QPointF d = pos - previous;
        // The content follows the pointer: dragging 12 to the right lowers a value of 100 to 88.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - int(std::lround(d.x())));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(std::lround(d.y())));
        break;
    }
    case Drag::SelectRect:
        m_selection = {QPolygonF(QRectF(m_pressImage, img).normalized())};
        break;
    case Drag::Move: {
        // Selected objects that are not movable stay behind while the others move by the step
        // since the last event.
        QList<int> movable;
        for (int i : m_document->selection())
            if (m_document->object(i).style.movable) movable << i;
        m_document->moveObjects(movable, img - m_lastImage);
        break;
    }
    case Drag::Resize:
        resizeGrip(m_dragIndex, m_dragGrip, img);
        break;
    case Drag::PointPress:
    case Drag::MovePoint:
    case Drag::MoveReference:
    case Drag::MoveReferenceEnd:
    case Drag::NewReference:
        dragPoints(pos);
        break;
    default:
        break;
    }
    // Updated after the switch, because object and reference moves need the previous position to
    // get their step.
    m_lastImage = img;
    // The distance drag is named separately so that its hint comes up even if none is visible yet.
    if (m_hintVisible || m_drag == Drag::Distance) updateHint(pos);
    viewport()->update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF pos = event->position();
    const QPointF img = toImage(pos);
    switch (m_drag) {
    case Drag::Pan:
        updateCursor();
        break;
    case Drag::SelectRect:
        // Less than 2 view pixels of travel counts as a click, which clears the selection instead
        // of leaving a tiny rectangle.
        if (QLineF(m_pressView, pos).length() < 2)
            m_selection.clear();
        else
            m_selection = {QPolygonF(QRectF(m_pressImage, img).normalized())};
        break;
    case Drag::Distance:
        hideHint();
        break;
    case Drag::NewObject:
        // A plain click adds no object. The same 2 pixel limit applies at any zoom, as it is
        // measured in the view.
        if (QLineF(m_pressView, pos).length() >= 2) {
            VectorObject o;
            const TVectorInteract v = m_modes.vectorInteract();
            o.kind = (v & vmBox) ? ObjectKind::Box : (v & vmRuler) ? ObjectKind::Ruler : ObjectKind::Line;
            o.points = {m_pressImage, img, QPointF()};
            o.style = m_document->defaults();
            // The ruler keeps the unit in force now; a later setMUnit() does not alter its value.
            o.rulerUnit = measure::unitFromInt(m_unit);
            m_document->addObject(o);
        }
        break;
    case Drag::Move:
    case Drag::Resize:
        m_document->endChange();
        break;
    case Drag::PointPress:
    case Drag::MovePoint:
    case Drag::MoveReference:
    case Drag::MoveReferenceEnd:
    case Drag::NewReference:
        releasePoints(pos);
        break;
    case Drag::None:
        break;
    }
    // Reset before the hint is refreshed, since updateHint() would otherwise still see the
    // finished gesture.
    m_drag = Drag::None;
    if (m_hintVisible) updateHint(pos);
    viewport()->update();
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click places the last corner (unless its first click already did) and closes the polygon.
    if (event->button() == Qt::LeftButton && (m_modes.mouseInteract() & miSelectPolygon)) {
        if (!m_openPolygon.isEmpty()) m_openPolygon << toImage(event->position());
        closePolygon();
        return;
    }
    // Qt sends this event in place of the second press, so in other modes it is handled as one;
    // quick clicks that place angle points would otherwise be lost.
    mousePressEvent(event);
}

void ImageView::closePolygon()
{
    // Works on a copy. Corners are compared in view pixels: at 400 percent, two corners 0.2 image
    // pixels apart are 0.8 apart on screen, so the last is dropped.
    QPolygonF poly = m_openPolygon;
    // The double click's two presses land on one point: drop repeated corners.
    while (poly.size() > 1 && QLineF(poly.last(), poly[poly.size() - 2]).length() * m_zoom / 100.0 < 1.0)
        poly.removeLast();
    m_openPolygon.clear();
    m_selection.clear();
    // Fewer than three corners enclose nothing, so they leave no selection.
    if (poly.size() >= 3) m_selection = {poly};
    if (m_hintVisible) updateHint(m_pointerView);
    viewport()->update();
}

// ---------------------------------------------------------------- anatomical points

namespace {
// Screen pixels the pointer must travel before a press in vmPoints is a drag and not a click.
constexpr double kDragStart = 4.0;
} // namespace

void ImageView::setPointNames(const QHash<QString, QString>& names)
{
    m_pointNames = names;
    viewport()->update();
}

// Limits each coordinate to the photo, with the right and bottom edges included: on a photo 1000
// wide, x 1012 becomes 1000 and x -3 becomes 0.
QPointF ImageView::insidePhoto(QPointF p) const
{
    const QSize s = m_document->photoSize();
    return {std::clamp(p.x(), 0.0, double(s.width())), std::clamp(p.y(), 0.0, double(s.height()))};
}

void ImageView::pressPoints(QPointF pos)
{
    // What lies under the press is only taken hold of once the pointer moves: a click always asks
    // for a point, even on top of another one.
    m_drag = Drag::PointPress;
    const PointLayer& layer = m_document->pointLayer();
    // A point takes precedence over a reference line; the line is looked for only when no point is
    // within reach.
    m_pressedPoint = hittest::pointAt(layer, mapping(), pos);
    m_pressedReference =
        m_pressedPoint.isEmpty() ? hittest::referenceAt(layer, mapping(), pos) : hittest::ReferenceHit();
    // The offset from the press to what was grabbed keeps it from jumping to the pointer. A point
    // at (100,50) pressed at (103,48) gives (-3,2), so moving to (120,60) places it at (117,62).
    m_grabOffset = {};
    if (!m_pressedPoint.isEmpty()) {
        m_grabOffset = layer.points.value(m_pressedPoint) - m_pressImage;
    } else if (m_pressedReference.reference && m_pressedReference.end >= 0) {
        const QLineF line = *layer.reference(*m_pressedReference.reference);
        m_grabOffset = (m_pressedReference.end == 0 ? line.p1() : line.p2()) - m_pressImage;
    }
}

// Turns a press into one of the drags once the pointer has gone kDragStart pixels, then carries
// out the move in the same call. The kind is chosen once and holds until the release.
void ImageView::dragPoints(QPointF pos)
{
    const QPointF img = toImage(pos);
    if (m_drag == Drag::PointPress) {
        if (QLineF(m_pressView, pos).length() < kDragStart) return;
        if (!m_pressedPoint.isEmpty())
            m_drag = Drag::MovePoint;
        else if (m_pressedReference.reference)
            m_drag = m_pressedReference.end >= 0 ? Drag::MoveReferenceEnd : Drag::MoveReference;
        else
            m_drag = Drag::NewReference;
        // A new reference is a single setReference() on release, so it needs no bracket. For the
        // others releasePoints() or endDrag() closes this change.
        if (m_drag != Drag::NewReference) m_document->beginChange();
    }
    switch (m_drag) {
    case Drag::MovePoint:
        m_document->placePoint(m_pressedPoint, insidePhoto(img + m_grabOffset));
        break;
    case Drag::MoveReferenceEnd: {
        const Reference which = *m_pressedReference.reference;
        QLineF line = *m_document->pointLayer().reference(which);
        const QPointF end = insidePhoto(img + m_grabOffset);
        if (m_pressedReference.end == 0)
            line.setP1(end);
        else
            line.setP2(end);
        // An end pulled past the diagonal would turn the floor into a plumb line: it stays put.
        m_document->setReference(which, line);
        break;
    }
    case Drag::MoveReference: {
        const Reference which = *m_pressedReference.reference;
        const QLineF line = *m_document->pointLayer().reference(which);
        // Moved by the step since the last event, which keeps its length and slope. That is why
        // pressPoints() stores no grab offset for a whole line.
        m_document->setReference(which, line.translated(img - m_lastImage));
        break;
    }
    default:
        break;
    }
}

void ImageView::releasePoints(QPointF pos)
{
    const QPointF img = toImage(pos);
    switch (m_drag) {
    // Still PointPress means that the pointer never went far enough for a drag, so this is a
    // click. It is reported only if it lies on the photo.
    case Drag::PointPress: {
        const QSize s = m_document->photoSize();
        if (QRectF(0, 0, s.width(), s.height()).contains(img)) Q_EMIT pointClicked(img);
        break;
    }
    case Drag::NewReference: {
        const QLineF line(insidePhoto(m_pressImage), insidePhoto(img));
        // The drawn line itself decides which reference it replaces, and both ends are first
        // brought inside the photo.
        m_document->setReference(referenceOfLine(line), line);
        break;
    }
    default:
        // Reached only by the three moves for which dragPoints() opened a change.
        m_document->endChange();
        break;
    }
    m_pressedPoint.clear();
    m_pressedReference = {};
}

void ImageView::keyPressEvent(QKeyEvent* event)
{
    // In vmPoints these keys go out as a signal and stop here, so Escape and Return do not reach
    // the polygon handling below.
    if ((m_modes.vectorInteract() & vmPoints) &&
        (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape ||
         event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT pointKeyPressed(event->key());
        return;
    }
    // Escape is taken only while something is pending; otherwise it passes on to the base class.
    if (event->key() == Qt::Key_Escape && (!m_openPolygon.isEmpty() || !m_anglePoints.isEmpty())) {
        m_openPolygon.clear();
        m_anglePoints.clear();
        viewport()->update();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_openPolygon.isEmpty()) {
        closePolygon();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ImageView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Steps by 50 percentage points around the viewport's centre: 150 goes to 200 or 100. At 50 or
    // less a step down reaches zero or below, which setZoom() refuses, so the zoom stays.
    setZoom(delta > 0 ? m_zoom + 50 : m_zoom - 50);
    viewport()->update();
    event->accept();
}

void ImageView::leaveEvent(QEvent* event)
{
    // m_pointerView keeps its last value; this flag tells setVectorInteract() not to place a hint
    // there.
    m_pointerInside = false;
    QAbstractScrollArea::leaveEvent(event);
}

// ---------------------------------------------------------------- painting

void ImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    paintContent(painter, event->rect());
}

// Draws from the bottom up: photo, objects, point layer, grips, then selection, gestures and hint.
// The renderer has no access to the scroll position, so it must be given zoom and origin before it
// draws.
void ImageView::paintContent(QPainter& painter, const QRect& rect)
{
    // The constructor turns off the viewport's own background fill, so the area around the photo
    // has to be painted here.
    painter.fillRect(rect, Qt::white);
    m_renderer.setPlacement(m_zoom, origin());
    m_renderer.drawPhoto(painter, rect);
    m_renderer.drawObjects(painter);
    m_renderer.drawPointLayer(painter, m_pointNames);
    if (!m_document->objectsHidden()) {
        // Grips of the selected objects.
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        if (!m_editingMarksHidden)
            for (int i : m_document->selection()) {
                const VectorObject& o = m_document->object(i);
                if (!o.style.visible) continue;
                for (const QPointF& g : hittest::grips(o)) {
                    const QPointF c = toView(g);
                    painter.drawRect(QRectF(c.x() - 3.5, c.y() - 3.5, 7, 7));
                }
            }
    }
    if (m_editingMarksHidden) return;
    drawSelection(painter);
    drawGestures(painter);
    drawHint(painter);
}

// Hides the grips, selection outlines, gesture previews and hint; photo, objects and point layer
// are still drawn.
void ImageView::setEditingMarksHidden(bool hidden)
{
    if (m_editingMarksHidden == hidden) return;
    m_editingMarksHidden = hidden;
    // At once: a screen capture may follow before the next event loop turn.
    viewport()->repaint();
}

void ImageView::drawObject(QPainter& painter, const VectorObject& object) const
{
    // Set again here, so that a call from outside paintContent() does not draw with an old zoom or
    // scroll position.
    m_renderer.setPlacement(m_zoom, origin());
    m_renderer.drawObject(painter, object);
}

void ImageView::drawSelection(QPainter& painter) const
{
    auto outline = [&](const QPolygonF& poly, bool closed) {
        QPolygonF v;
        for (const QPointF& p : poly)
            v << toView(p);
        QPen white(Qt::white, 1);
        QPen dash(Qt::black, 1, Qt::DashLine);
        painter.setBrush(Qt::NoBrush);
        // Solid white first, then black dashes over it, so the outline shows on dark and on light
        // parts of the photo.
        for (const QPen& pen : {white, dash}) {
            painter.setPen(pen);
            if (closed)
                painter.drawPolygon(v);
            else
                painter.drawPolyline(v);
        }
    };
    // Without antialiasing the one pixel lines stay sharp. It is switched on again at the end for
    // what is drawn next.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QPolygonF& part : m_selection)
        outline(part, true);
    if (!m_openPolygon.isEmpty()) {
        QPolygonF withPointer = m_openPolygon;
        // The unfinished polygon is drawn to the pointer and left open, the same stretch that the
        // perimeter hint counts.
        withPointer << toImage(m_pointerView);
        outline(withPointer, false);
        // The first corner: clicking it closes the polygon.
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::yellow);
        const QPointF f = toView(m_openPolygon.first());
        painter.drawRect(QRectF(f.x() - 3.5, f.y() - 3.5, 7, 7));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void ImageView::drawGestures(QPainter& painter) const
{
    const ObjectStyle& d = m_document->defaults();
    if (m_drag == Drag::Distance) {
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(m_pressView, m_pointerView);
    } else if (m_drag == Drag::NewObject) {
        VectorObject o;
        const TVectorInteract v = m_modes.vectorInteract();
        // The kind and points are chosen as in mouseReleaseEvent(); change both together, or the
        // preview will differ from the object that is added.
        o.kind = (v & vmBox) ? ObjectKind::Box : (v & vmRuler) ? ObjectKind::Ruler : ObjectKind::Line;
        o.points = {m_pressImage, toImage(m_pointerView), QPointF()};
        o.style = d;
        o.rulerUnit = measure::unitFromInt(m_unit);
        drawObject(painter, o);
    } else if (m_drag == Drag::NewReference) {
        // Clamped and classified as in releasePoints(), so the preview already shows which
        // reference the line will become.
        const QLineF line(insidePhoto(m_pressImage), insidePhoto(toImage(m_pointerView)));
        m_renderer.setPlacement(m_zoom, origin());
        m_renderer.drawReference(painter, referenceOfLine(line), line);
    } else if (!m_anglePoints.isEmpty()) {
        // The width follows the zoom but never goes below one pixel: 2 at 25 percent would be 0.5
        // and is drawn as 1.
        painter.setPen(QPen(d.lineColor, std::max(1.0, d.lineWidth * m_zoom / 100.0)));
        QPolygonF arms;
        for (const QPointF& p : m_anglePoints)
            arms << toView(p);
        arms << m_pointerView;
        painter.drawPolyline(arms);
    }
}

void ImageView::drawHint(QPainter& painter) const
{
    if (!m_hintVisible) return;
    QFont font = viewport()->font();
    font.setBold(true);
    // Measured with the same bold font that the label is rendered in, or the box would not fit the
    // text.
    const QFontMetrics fm(font);
    QRectF box(0, 0, fm.horizontalAdvance(m_hintText) + 10, fm.height() + 6);
    QPointF at = m_hintPos + QPointF(16, 16);
    // Kept inside the viewport: with a width of 400, a box 90 wide and the pointer at 350, the
    // left edge goes from 366 to 308. The later limit at 0 wins, so in a very small viewport the
    // start of the text stays visible.
    at.setX(std::min(at.x(), viewport()->width() - box.width() - 2));
    at.setY(std::min(at.y(), viewport()->height() - box.height() - 2));
    box.moveTopLeft(QPointF(std::max(0.0, at.x()), std::max(0.0, at.y())));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box.translated(2, 2), QColor(0, 0, 0, 60));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 255, 225));
    painter.drawRect(box);
    const QImage& label = m_renderer.labelImage(m_hintText, font, Qt::black);
    const QPointF topLeft = box.center() - QPointF(label.width() / 2.0, label.height() / 2.0);
    // Rounded to whole pixels, as an image drawn at a fractional position could come out blurred.
    painter.drawImage(QPointF(std::round(topLeft.x()), std::round(topLeft.y())), label);
}
