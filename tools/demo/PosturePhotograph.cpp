#include "tools/demo/PosturePhotograph.h"

#include "exam/LandmarkProtocol.h"

#include <QPainter>
#include <QPainterPath>

namespace demo {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 1200;
// 15 dots per inch in the wall's plane: a whole number, so the JPEG's resolution keeps the scale exactly.
constexpr double kPxPerCm = 15.0 / 2.54;
constexpr double kFloorY = 1130; // pixels
constexpr double kPlumbX = 450;  // pixels
constexpr double kMarkerCm = 1.8;

const QColor kWall(236, 238, 240), kGrid(150, 160, 175), kFloor(168, 140, 112);
const QColor kSkin(222, 178, 150), kShorts(40, 70, 140);

// A point of the body plane: centimetres across (picture's right positive) from the plumb line and
// up from the floor.
QPointF px(double x, double h)
{
    return {kPlumbX + x * kPxPerCm, kFloorY - h * kPxPerCm};
}

QRectF rect(double x1, double h1, double x2, double h2)
{
    return QRectF(px(x1, h1), px(x2, h2)).normalized();
}

void drawSetting(QPainter& p)
{
    p.fillRect(0, 0, kWidth, kHeight, kWall);
    p.setPen(QPen(kGrid, 1));
    const double step = 5 * kPxPerCm;
    for (double x = std::fmod(kPlumbX, step); x < kWidth; x += step)
        p.drawLine(QPointF(x, 0), QPointF(x, kFloorY));
    for (double y = kFloorY; y >= 0; y -= step)
        p.drawLine(QPointF(0, y), QPointF(kWidth, y));
    p.fillRect(QRectF(0, kFloorY, kWidth, kHeight - kFloorY), kFloor);
    p.setPen(QPen(kFloor.darker(140), 2));
    p.drawLine(QPointF(0, kFloorY), QPointF(kWidth, kFloorY));
}

void drawPlumbLine(QPainter& p)
{
    p.setPen(QPen(QColor(25, 25, 25), 2));
    p.drawLine(QPointF(kPlumbX, 0), QPointF(kPlumbX, kFloorY - 40));
    QPainterPath bob;
    bob.moveTo(kPlumbX - 9, kFloorY - 40);
    bob.lineTo(kPlumbX + 9, kFloorY - 40);
    bob.lineTo(kPlumbX, kFloorY - 14);
    bob.closeSubpath();
    p.fillPath(bob, QColor(60, 50, 30));
}

void drawLimb(QPainter& p, QPointF from, QPointF to, double widthCm, const QColor& colour)
{
    p.setPen(QPen(colour, widthCm * kPxPerCm, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
}

// The figure facing the camera or turned away: the same outline, the markers tell front from back.
void drawFrontal(QPainter& p, const exam::PointSet& at, bool back)
{
    // The client's right is on the picture's left from the front, on its right from behind.
    const double right = back ? 1 : -1;
    const QPointF shoulder[2] = {at.value(QStringLiteral("AcromioDireito")),
                                 at.value(QStringLiteral("AcromioEsquerdo"))};
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        const double s = i == 0 ? right : -right;
        drawLimb(p, px(s * 9, 86), px(s * 10, 48), 13, kSkin);
        drawLimb(p, px(s * 10, 48), px(s * 10.5, 6), 10, kSkin);
        p.fillRect(rect(s * 6, 0, s * 16, 4), kSkin.darker(115));
        // The arm hangs from its shoulder.
        const QPointF top = shoulder[i] + QPointF(s * 2.5 * kPxPerCm, 2 * kPxPerCm);
        drawLimb(p, top, px(s * 24, 100), 8, kSkin);
        drawLimb(p, px(s * 24, 100), px(s * 25, 72), 7, kSkin);
    }
    QPainterPath trunk;
    trunk.moveTo(shoulder[0] + QPointF(right * kPxPerCm, 0));
    trunk.lineTo(shoulder[1] - QPointF(right * kPxPerCm, 0));
    trunk.lineTo(px(-right * 16, 100));
    trunk.lineTo(px(-right * 17, 84));
    trunk.lineTo(px(right * 17, 84));
    trunk.lineTo(px(right * 16, 100));
    trunk.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(trunk, kSkin);
    p.fillRect(rect(17.5, 84, -17.5, 97), kShorts);
    p.fillRect(rect(5, 136, -5, 146), kSkin);
    p.setBrush(kSkin);
    p.drawEllipse(rect(-9, 168, 9, 143));
}

// The figure in profile; `forward` is +1 when the face is to the picture's right.
void drawProfile(QPainter& p, const exam::PointSet& at, double forward)
{
    p.setRenderHint(QPainter::Antialiasing);
    const auto f = [&](double x) { return forward * x; };
    drawLimb(p, px(f(0), 86), px(f(1.5), 47), 14, kSkin);
    drawLimb(p, px(f(1.5), 47), px(f(-1), 7), 10, kSkin);
    p.fillRect(rect(f(-5), 0, f(18), 4), kSkin.darker(115));
    QPainterPath trunk;
    const QPointF apex = at.value("ApicePosterior"), lumbar = at.value("ApiceLordose");
    // The back runs through its markers: C7, the posterior apex, the lumbar apex.
    trunk.moveTo(at.value("C7"));
    trunk.lineTo(apex);
    trunk.lineTo(lumbar);
    trunk.lineTo(px(f(-12), 95));
    trunk.lineTo(px(f(-10), 84));
    trunk.lineTo(px(f(12), 84));
    trunk.lineTo(px(f(12), 110));
    trunk.quadTo(px(f(14), 128), px(f(8), 140));
    trunk.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(trunk, kSkin);
    p.fillRect(rect(f(-12.5), 84, f(12.5), 97), kShorts);
    drawLimb(p, at.value("TuberculoMaior"), px(f(1), 102), 8, kSkin.darker(105));
    drawLimb(p, px(f(1), 102), px(f(5), 76), 7, kSkin.darker(105));
    p.fillRect(rect(f(-6), 138, f(4), 148), kSkin);
    // The head around the ear, the face ahead of it.
    const QPointF tragus = at.value("Tragus");
    p.setBrush(kSkin);
    p.drawEllipse(QRectF(tragus.x() - 10 * kPxPerCm, tragus.y() - 14 * kPxPerCm, 20 * kPxPerCm, 24 * kPxPerCm)
                      .translated(forward * 3 * kPxPerCm, 0));
}

// Bent forward with the arms hanging: from the front the back shows as a hump, in profile as an arc.
void drawFlexion(QPainter& p, const exam::PointSet& at, bool profile)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (profile) {
        drawLimb(p, px(-2, 86), px(0, 47), 14, kSkin);
        drawLimb(p, px(0, 47), px(-1, 7), 10, kSkin);
        p.fillRect(rect(-5, 0, 18, 4), kSkin.darker(115));
        QPainterPath back;
        back.moveTo(px(-10, 84));
        back.quadTo(at.value("EIPS"), at.value("ApiceDorso"));
        back.quadTo(px(40, 100), px(48, 80));
        back.lineTo(px(42, 70));
        back.quadTo(px(25, 80), px(8, 84));
        back.closeSubpath();
        p.fillPath(back, kSkin);
        p.fillRect(rect(-12, 80, 8, 94), kShorts);
        drawLimb(p, px(40, 86), px(44, 30), 7, kSkin.darker(105));
        p.setBrush(kSkin);
        p.drawEllipse(QRectF(px(42, 78), px(62, 56)).normalized());
        return;
    }
    for (double s : {1.0, -1.0}) {
        drawLimb(p, px(s * 9, 86), px(s * 10, 48), 13, kSkin);
        drawLimb(p, px(s * 10, 48), px(s * 10.5, 6), 10, kSkin);
        p.fillRect(rect(s * 6, 0, s * 16, 4), kSkin.darker(115));
        drawLimb(p, px(s * 15, 100), px(s * 9, 45), 7, kSkin.darker(105));
    }
    QPainterPath back;
    back.moveTo(px(-21, 92));
    back.quadTo(at.value("ApiceDorsoEsquerdo") + QPointF(0, -8), px(0, 104));
    back.quadTo(at.value("ApiceDorsoDireito") + QPointF(0, -8), px(21, 92));
    back.lineTo(px(18, 80));
    back.lineTo(px(-18, 80));
    back.closeSubpath();
    p.fillPath(back, kSkin);
    p.setBrush(kSkin.darker(105));
    p.drawEllipse(QRectF(px(-9, 82), px(9, 62)).normalized());
}

void drawMarkers(QPainter& p, const exam::PointSet& points)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double r = kMarkerCm / 2 * kPxPerCm;
    for (const QPointF& c : points) {
        QRadialGradient shade(c - QPointF(r / 3, r / 3), r * 1.4);
        shade.setColorAt(0, Qt::white);
        shade.setColorAt(1, QColor(205, 205, 205));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.setBrush(shade);
        p.drawEllipse(c, r, r);
    }
}

// Where each point of the view sits on this person, in the body plane.
exam::PointSet landmarks(const exam::ViewProtocol& view, const Posture& s)
{
    exam::PointSet at;
    const auto put = [&](const char* id, double x, double h) {
        at.insert(QString::fromLatin1(id), px(x, h));
    };
    switch (view.facing) {
    case exam::Facing::Camera:
        if (view.key == QLatin1String("flexao-ventral")) {
            put("ApiceDorsoDireito", -9, 101 + s.rightHump);
            put("ApiceDorsoEsquerdo", 9, 101);
            break;
        }
        put("Glabela", s.headShift, 153);
        put("TragusDireito", -7.5 + s.headShift, 150);
        put("TragusEsquerdo", 7.5 + s.headShift, 150);
        put("AcromioDireito", -19, 136 - s.rightShoulderDrop);
        put("AcromioEsquerdo", 19, 136);
        put("EIASDireita", -12, 92 - s.rightPelvisDrop);
        put("EIASEsquerda", 12, 92);
        put("TrocanterDireito", -17, 86);
        put("TrocanterEsquerdo", 17, 86);
        put("JoelhoDireito", -15, 48);
        put("JoelhoEsquerdo", 15, 48);
        put("PatelaDireita", -10, 49);
        put("PatelaEsquerda", 10, 49);
        put("TuberosidadeTibialDireita", -9.5, 42);
        put("TuberosidadeTibialEsquerda", 9.5, 42);
        put("MaleoloLateralDireito", -14, 7);
        put("MaleoloLateralEsquerdo", 14, 7);
        break;
    case exam::Facing::Away:
        put("AcromioDireito", 19, 136 - s.rightShoulderDrop);
        put("AcromioEsquerdo", -19, 136);
        put("EscapulaDireita", 9, 118 - s.rightScapulaDrop);
        put("EscapulaEsquerda", -9, 118);
        put("CinturaDireita", 14 - s.rightWaistDeeper, 104);
        put("BracoDireito", 19.5, 104);
        put("CinturaEsquerda", -14, 104);
        put("BracoEsquerdo", -19.5, 104);
        put("EIPSDireita", 5, 96 - s.rightPelvisDrop);
        put("EIPSEsquerda", -5, 96);
        break;
    case exam::Facing::PictureRight:
    case exam::Facing::PictureLeft: {
        if (view.key == QLatin1String("flexao-perfil")) {
            put("EIPS", -8, 96);
            put("ApiceDorso", 14, 104 + s.rightHump);
            break;
        }
        const double f = view.facing == exam::Facing::PictureRight ? 1 : -1;
        put("Tragus", f * (1.5 + s.headForward), 151);
        put("C7", f * -6, 142);
        put("TuberculoMaior", f * 1, 133);
        put("ApicePosterior", f * (-10 - s.kyphosis), 122);
        put("ApiceLordose", f * (-6 + s.lordosis), 104);
        put("CristaIliaca", f * -1, 99);
        put("Trocanter", f * 0, 86);
        put("Joelho", f * 1.5, 47);
        put("MaleoloLateral", f * -1, 7);
        break;
    }
    }
    return at;
}

} // namespace

PosturePhotograph renderPosturePhotograph(const QString& viewName, const Posture& posture)
{
    const exam::ViewProtocol* view = exam::findProtocol(viewName);
    Q_ASSERT(view);
    PosturePhotograph out;
    out.truth.points = landmarks(*view, posture);
    out.truth.references.pxPerCm = kPxPerCm;
    out.truth.references.floor = QLineF(QPointF(60, kFloorY), QPointF(kWidth - 60, kFloorY));
    out.truth.references.plumb = QLineF(QPointF(kPlumbX, 20), QPointF(kPlumbX, kFloorY - 40));

    out.image = QImage(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&out.image);
    drawSetting(p);
    if (view->key.startsWith(QLatin1String("flexao")))
        drawFlexion(p, out.truth.points, view->key == QLatin1String("flexao-perfil"));
    else if (view->facing == exam::Facing::Camera || view->facing == exam::Facing::Away)
        drawFrontal(p, out.truth.points, view->facing == exam::Facing::Away);
    else
        drawProfile(p, out.truth.points, view->facing == exam::Facing::PictureRight ? 1 : -1);
    drawPlumbLine(p);
    drawMarkers(p, out.truth.points);
    return out;
}

} // namespace demo
