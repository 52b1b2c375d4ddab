#include "exam/PostureGeometry.h"

#include "core/AppError.h"
#include "core/TextForm.h"
#include "exam/BoxUnits.h"

#include <QLocale>
#include <QRectF>
#include <cmath>
#include <numbers>

namespace exam {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

QPointF unit(const QLineF& line)
{
    return (line.p2() - line.p1()) / line.length();
}

// Degrees between a reference line and the picture's horizontal, folded into 0..90.
double slopeFromPictureHorizontal(const QLineF& line)
{
    const double a = std::abs(std::atan2(line.dy(), line.dx()) * kDegreesPerRadian);
    return a > 90 ? 180 - a : a;
}

QString degreesText(double degrees)
{
    return numberText(std::round(degrees * 10) / 10, QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Positions in centimetres on the true axes: along the floor (to the picture's right) and up from it,
// or across the plumb line (to the picture's right) and up along it.
class Frame
{
public:
    Frame(const References& r, Facing facing) : m_pxPerCm(r.pxPerCm)
    {
        if (r.floor) {
            m_floorOrigin = r.floor->p1();
            m_along = unit(*r.floor);
            if (m_along.x() < 0) m_along = -m_along;
            m_up = QPointF(m_along.y(), -m_along.x());
        }
        if (r.plumb) {
            m_plumbOrigin = r.plumb->p1();
            m_plumbUp = unit(*r.plumb);
            if (m_plumbUp.y() > 0) m_plumbUp = -m_plumbUp;
            m_across = QPointF(-m_plumbUp.y(), m_plumbUp.x());
        }
        m_hasFloor = r.floor.has_value();
        m_hasPlumb = r.plumb.has_value();
        // Forward in the profiles; in the frontal views, the picture's side of the client's right.
        m_forward = facing == Facing::PictureLeft || facing == Facing::Camera ? -1 : 1;
    }

    bool hasFloor() const { return m_hasFloor; }
    bool hasPlumb() const { return m_hasPlumb; }
    int forward() const { return m_forward; }
    // +1 when the client's `side` lies to the picture's right.
    int outward(Side side) const { return side == Side::Left ? -m_forward : m_forward; }

    // On the floor's axes: x along the floor, y the height above it.
    QPointF onFloor(QPointF p) const
    {
        const QPointF d = p - m_floorOrigin;
        return QPointF(dot(d, m_along), dot(d, m_up)) / m_pxPerCm;
    }
    // On the plumb line's axes: x across it (signed, to the picture's right), y up along it.
    QPointF onPlumb(QPointF p) const
    {
        const QPointF d = p - m_plumbOrigin;
        return QPointF(dot(d, m_across), dot(d, m_plumbUp)) / m_pxPerCm;
    }

private:
    double m_pxPerCm;
    QPointF m_floorOrigin, m_along, m_up;
    QPointF m_plumbOrigin, m_plumbUp, m_across;
    bool m_hasFloor = false;
    bool m_hasPlumb = false;
    int m_forward = 1;
};

bool needsFloor(BoxGeometry g)
{
    return g == BoxGeometry::Height || g == BoxGeometry::HeightAbove;
}

// The box's value in centimetres.
double measureBox(const Frame& f, BoxGeometry g, QPointF p, QPointF from)
{
    switch (g) {
    case BoxGeometry::Height:
        return f.onFloor(p).y();
    case BoxGeometry::HeightAbove:
        return f.onFloor(p).y() - f.onFloor(from).y();
    case BoxGeometry::DistanceToPlumb:
        return std::abs(f.onPlumb(p).x());
    case BoxGeometry::HorizontalWidth:
        return std::abs(f.onPlumb(p).x() - f.onPlumb(from).x());
    case BoxGeometry::ForwardOf:
        return (f.onPlumb(p).x() - f.onPlumb(from).x()) * f.forward();
    case BoxGeometry::PlumbForwardOf:
        return -f.onPlumb(p).x() * f.forward();
    }
    return 0;
}

// Two points in one place make no line, so no angle.
bool same(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// The tilt of the line from `left` to `right` against the horizontal, positive when `right` is higher.
double tilt(const Frame& f, QPointF right, QPointF left)
{
    const QPointF d = f.onFloor(right) - f.onFloor(left);
    return std::atan2(d.y(), std::abs(d.x())) * kDegreesPerRadian;
}

// The angle between two directions, 0..180.
double turn(QPointF first, QPointF second)
{
    return std::atan2(std::abs(cross(first, second)), dot(first, second)) * kDegreesPerRadian;
}

// How far `offset` strays from the line along `direction`, towards the picture's right.
double sideways(QPointF offset, QPointF direction)
{
    return (offset - direction * (dot(offset, direction) / dot(direction, direction))).x();
}

double signedBy(double magnitude, double sideways, int towards)
{
    return sideways * towards < 0 ? -magnitude : magnitude;
}

std::optional<double> measureAngle(const Frame& f, const AngleFormula& a, const QList<QPointF>& p)
{
    // Every geometry draws its lines between consecutive points: a and b, b and c, c and d.
    for (qsizetype i = 0; i + 1 < p.size(); ++i)
        if ((a.geometry != AngleGeometry::BetweenLines || i != 1) && same(p[i], p[i + 1]))
            return std::nullopt;
    switch (a.geometry) {
    case AngleGeometry::LineTilt:
        return tilt(f, p[0], p[1]);
    case AngleGeometry::BetweenLines:
        return tilt(f, p[0], p[1]) - tilt(f, p[2], p[3]);
    case AngleGeometry::FromVertical: {
        const QPointF d = f.onPlumb(p[0]) - f.onPlumb(p[1]);
        return std::atan2(d.x() * f.forward(), d.y()) * kDegreesPerRadian;
    }
    case AngleGeometry::AboveHorizontal: {
        const QPointF d = f.onFloor(p[1]) - f.onFloor(p[0]);
        return std::atan2(d.y(), d.x() * f.forward()) * kDegreesPerRadian;
    }
    case AngleGeometry::Bend:
    case AngleGeometry::QAngle: {
        const QPointF a0 = f.onFloor(p[0]), b = f.onFloor(p[1]), c = f.onFloor(p[2]);
        const int towards = a.side == Side::None ? f.forward() : f.outward(a.side);
        const double magnitude = turn(b - a0, c - b);
        // Bend: where the middle point lies against the line from end to end. Q angle: where the
        // tuberosity lies against the line from the iliac spine through the patella.
        return a.geometry == AngleGeometry::Bend ? signedBy(magnitude, sideways(b - a0, c - a0), towards)
                                                 : signedBy(magnitude, sideways(c - b, b - a0), towards);
    }
    }
    return std::nullopt;
}

bool needsFloorForAngle(AngleGeometry g)
{
    return g != AngleGeometry::FromVertical;
}

QList<QString> pointsOf(const BoxFormula& b)
{
    return b.from.isEmpty() ? QList<QString>{b.point} : QList<QString>{b.point, b.from};
}

QList<QString> pointsOf(const AngleFormula& a)
{
    QList<QString> out;
    for (const QString& id : {a.a, a.b, a.c, a.d})
        if (!id.isEmpty()) out << id;
    return out;
}

void checkLine(const std::optional<QLineF>& line, bool horizontal)
{
    if (!line) return;
    const QString what = horizontal ? QStringLiteral("linha do solo") : QStringLiteral("linha de prumo");
    if (!std::isfinite(line->x1()) || !std::isfinite(line->y1()) || !std::isfinite(line->x2()) ||
        !std::isfinite(line->y2()))
        throw AppError(QStringLiteral("A %1 tem uma coordenada que não é número.").arg(what));
    if (line->length() < 1)
        throw AppError(QStringLiteral("As duas pontas da %1 estão no mesmo lugar.").arg(what));
    const double slope = slopeFromPictureHorizontal(*line);
    if (horizontal && slope >= 45)
        throw AppError(
            QStringLiteral("A linha do solo deve ser horizontal, mas está a %1° da horizontal da foto.")
                .arg(degreesText(slope)));
    if (!horizontal && slope <= 45)
        throw AppError(
            QStringLiteral("A linha de prumo deve ser vertical, mas está a %1° da vertical da foto.")
                .arg(degreesText(90 - slope)));
}

// The left twin of a right point's identifier: "AcromioDireito" -> "AcromioEsquerdo".
QString leftTwin(const QString& id)
{
    if (id.endsWith(QLatin1String("Direito"))) return id.chopped(7) + QLatin1String("Esquerdo");
    if (id.endsWith(QLatin1String("Direita"))) return id.chopped(7) + QLatin1String("Esquerda");
    return {};
}

QStringList swapWarnings(const ViewProtocol& protocol, const PostureInput& input, const Frame& frame)
{
    QStringList out;
    // Across the picture along the floor when there is one, else along the picture's rows.
    const auto across = [&frame](QPointF p) { return frame.hasFloor() ? frame.onFloor(p).x() : p.x(); };
    if (protocol.facing == Facing::Camera || protocol.facing == Facing::Away) {
        for (const Landmark& l : protocol.landmarks) {
            const QString twin = leftTwin(l.id);
            if (l.side != Side::Right || !input.points.contains(l.id) || !input.points.contains(twin))
                continue;
            if ((across(input.points[l.id]) - across(input.points[twin])) * frame.outward(Side::Right) < 0)
                out << QStringLiteral(
                           "O ponto %1 foi marcado do lado esquerdo do cliente: confira se os lados não "
                           "foram trocados.")
                           .arg(l.name);
        }
        return out;
    }
    const QString ear = QStringLiteral("Tragus"), apex = QStringLiteral("ApicePosterior");
    if (input.points.contains(ear) && input.points.contains(apex) &&
        (across(input.points[ear]) - across(input.points[apex])) * frame.forward() < 0)
        out << QStringLiteral(
                   "O trágus está atrás do ápice posterior: no %1 o cliente deve olhar para a %2 da "
                   "foto.")
                   .arg(protocol.view, protocol.facing == Facing::PictureRight ? QStringLiteral("direita")
                                                                               : QStringLiteral("esquerda"));
    return out;
}

} // namespace

void checkPostureInput(const ViewProtocol& protocol, const PostureInput& input)
{
    const double scale = input.references.pxPerCm;
    if (!std::isfinite(scale) || scale <= 0)
        throw AppError(
            QStringLiteral("A escala deve ser um número de pixels por centímetro maior que zero."));
    checkLine(input.references.floor, true);
    checkLine(input.references.plumb, false);
    QStringList unknown;
    for (auto it = input.points.cbegin(); it != input.points.cend(); ++it) {
        if (!protocol.landmark(it.key())) unknown << it.key();
        if (!std::isfinite(it->x()) || !std::isfinite(it->y()))
            throw AppError(QStringLiteral("O ponto %1 tem uma coordenada que não é número.").arg(it.key()));
    }
    if (!unknown.isEmpty()) {
        unknown.sort();
        throw AppError(QStringLiteral("A vista %1 não tem o(s) ponto(s) %2.")
                           .arg(protocol.key, unknown.join(QStringLiteral(", "))));
    }
}

void checkPointsInside(const PointSet& points, const QSize& picture)
{
    const QRectF area(0, 0, picture.width(), picture.height());
    QStringList outside;
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        if (!area.contains(*it)) outside << it.key();
    if (outside.isEmpty()) return;
    outside.sort();
    throw AppError(QStringLiteral("O(s) ponto(s) %1 fica(m) fora da foto de %2 × %3 pixels.")
                       .arg(outside.join(QStringLiteral(", ")))
                       .arg(picture.width())
                       .arg(picture.height()));
}

PostureResult analysePosture(const ViewProtocol& protocol, const PostureInput& input)
{
    checkPostureInput(protocol, input);
    if (!input.doubtful.isEmpty()) {
        PostureInput confirmed = input;
        for (const QString& id : input.doubtful)
            confirmed.points.remove(id);
        confirmed.doubtful.clear();
        return analysePosture(protocol, confirmed);
    }
    const Frame frame(input.references, protocol.facing);
    const auto have = [&input](const QList<QString>& ids) {
        for (const QString& id : ids)
            if (!input.points.contains(id)) return false;
        return true;
    };
    PostureResult result;
    for (const BoxFormula& b : protocol.boxes) {
        const QList<QString> ids = pointsOf(b);
        if (!have(ids) || !(needsFloor(b.geometry) ? frame.hasFloor() : frame.hasPlumb())) continue;
        const Box* box = findBox(b.column);
        const double cm =
            measureBox(frame, b.geometry, input.points.value(b.point), input.points.value(b.from));
        const Taking taken = measurementInto(*box, {cm, MeasuredUnit::Centimetres, 9});
        if (taken.value) result.values << BoxValue{b.column, *taken.value, ids};
    }
    for (const AngleFormula& a : protocol.angles) {
        const QList<QString> ids = pointsOf(a);
        if (!have(ids) || !(needsFloorForAngle(a.geometry) ? frame.hasFloor() : frame.hasPlumb())) continue;
        QList<QPointF> p;
        for (const QString& id : ids)
            p << input.points.value(id);
        const std::optional<double> degrees = measureAngle(frame, a, p);
        if (!degrees || !std::isfinite(*degrees)) continue;
        const double scale = std::pow(10.0, kAngleDigits);
        const double rounded = std::round(*degrees * scale) / scale;
        result.angles << AngleValue{a.id, a.name, rounded == 0 ? 0.0 : rounded, ids};
    }
    result.warnings = swapWarnings(protocol, input, frame);
    return result;
}

// ---------------------------------------------------------------- error of measurement

MeasureKind measureKind(const QString& measure)
{
    const std::optional<ColumnCaption> caption = columnCaption(measure);
    if (!caption) return MeasureKind::Angle;
    return caption->unit == Unit::Metre ? MeasureKind::Height : MeasureKind::Distance;
}

double defaultMeasurementError(const QString& measure)
{
    // Normand et al. 2007: standard errors of measurement of at most 2,7° for rotations and 5,9 mm
    // for translations, between days and examiners.
    switch (measureKind(measure)) {
    case MeasureKind::Height:
        return 0.0059;
    case MeasureKind::Distance:
        return 0.59;
    case MeasureKind::Angle:
        break;
    }
    return 2.7;
}

QString measurementErrorKey(const QString& measure)
{
    return QStringLiteral("ErroDeMedida/") + measure;
}

bool withinMeasurementError(double before, double after, double error)
{
    // The noise of the subtraction must not turn an error-sized change into a smaller one.
    const double change = std::abs(after - before);
    return change < error - 1e-9 * std::max({1.0, std::abs(before), std::abs(after)});
}

} // namespace exam
