#include "tools/demo/PosturePhotograph.h"

#include "exam/LandmarkProtocol.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace demo {

namespace {

constexpr double kDemoPxPerCm = 15.0 / 2.54;

// The body plane of one scene: centimetres across (picture's right positive) from the plumb line
// and up from the floor, and the demonstration's pixel sizes scaled to the scene.
class Canvas
{
public:
    explicit Canvas(const Scene& scene) : s(scene), k(scene.pxPerCm / kDemoPxPerCm) {}

    QPointF px(double x, double h) const { return {s.plumbX + x * s.pxPerCm, s.floorY - h * s.pxPerCm}; }
    QRectF rect(double x1, double h1, double x2, double h2) const
    {
        return QRectF(px(x1, h1), px(x2, h2)).normalized();
    }
    double cm(double length) const { return length * s.pxPerCm; }

    const Scene& s;
    const double k; // 1 at the demonstration's scale
};

void drawSetting(QPainter& p, const Canvas& c)
{
    const Scene& s = c.s;
    // A tilted camera still sees wall and floor in its corners.
    const double margin = s.tiltDegrees != 0 ? std::max(s.width, s.height) : 0;
    p.fillRect(0, 0, s.width, s.height, s.wall);
    p.setPen(QPen(s.grid, 1 * c.k));
    const double step = s.gridCm * s.pxPerCm;
    for (double x = std::fmod(s.plumbX, step) - std::ceil(margin / step) * step; x < s.width + margin;
         x += step)
        p.drawLine(QPointF(x, -margin), QPointF(x, s.floorY));
    for (double y = s.floorY; y >= -margin; y -= step)
        p.drawLine(QPointF(-margin, y), QPointF(s.width + margin, y));
    p.fillRect(QRectF(-margin, s.floorY, s.width + 2 * margin, s.height - s.floorY + margin), s.floor);
    p.setPen(QPen(s.floor.darker(140), 2));
    p.drawLine(QPointF(-margin, s.floorY), QPointF(s.width + margin, s.floorY));
}

void drawPlumbLine(QPainter& p, const Canvas& c)
{
    const Scene& s = c.s;
    const double margin = s.tiltDegrees != 0 ? s.height : 0;
    p.setPen(QPen(QColor(25, 25, 25), 2 * c.k));
    p.drawLine(QPointF(s.plumbX, -margin), QPointF(s.plumbX, s.floorY - 40 * c.k));
    QPainterPath bob;
    bob.moveTo(s.plumbX - 9 * c.k, s.floorY - 40 * c.k);
    bob.lineTo(s.plumbX + 9 * c.k, s.floorY - 40 * c.k);
    bob.lineTo(s.plumbX, s.floorY - 14 * c.k);
    bob.closeSubpath();
    p.fillPath(bob, s.bob);
}

void drawLimb(QPainter& p, const Canvas& c, QPointF from, QPointF to, double widthCm, const QColor& colour)
{
    p.setPen(QPen(colour, c.cm(widthCm), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
}

// The figure facing the camera or turned away: the same outline, the markers tell front from back.
void drawFrontal(QPainter& p, const Canvas& c, const exam::PointSet& at, bool back)
{
    const QColor skin = c.s.skin;
    // The client's right is on the picture's left from the front, on its right from behind.
    const double right = back ? 1 : -1;
    const QPointF shoulder[2] = {at.value(QStringLiteral("AcromioDireito")),
                                 at.value(QStringLiteral("AcromioEsquerdo"))};
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        const double s = i == 0 ? right : -right;
        drawLimb(p, c, c.px(s * 9, 86), c.px(s * 10, 48), 13, skin);
        drawLimb(p, c, c.px(s * 10, 48), c.px(s * 10.5, 6), 10, skin);
        p.fillRect(c.rect(s * 6, 0, s * 16, 4), skin.darker(115));
        // The arm hangs from its shoulder.
        const QPointF top = shoulder[i] + QPointF(s * c.cm(2.5), c.cm(2));
        drawLimb(p, c, top, c.px(s * 24, 100), 8, skin);
        drawLimb(p, c, c.px(s * 24, 100), c.px(s * 25, 72), 7, skin);
    }
    QPainterPath trunk;
    trunk.moveTo(shoulder[0] + QPointF(right * c.cm(1), 0));
    trunk.lineTo(shoulder[1] - QPointF(right * c.cm(1), 0));
    trunk.lineTo(c.px(-right * 16, 100));
    trunk.lineTo(c.px(-right * 17, 84));
    trunk.lineTo(c.px(right * 17, 84));
    trunk.lineTo(c.px(right * 16, 100));
    trunk.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(trunk, skin);
    p.fillRect(c.rect(17.5, 84, -17.5, 97), c.s.shorts);
    p.fillRect(c.rect(5, 136, -5, 146), skin);
    p.setBrush(skin);
    p.drawEllipse(c.rect(-9, 168, 9, 143));
}

// The figure in profile; `forward` is +1 when the face is to the picture's right.
void drawProfile(QPainter& p, const Canvas& c, const exam::PointSet& at, double forward)
{
    const QColor skin = c.s.skin;
    p.setRenderHint(QPainter::Antialiasing);
    const auto f = [&](double x) { return forward * x; };
    drawLimb(p, c, c.px(f(0), 86), c.px(f(1.5), 47), 14, skin);
    drawLimb(p, c, c.px(f(1.5), 47), c.px(f(-1), 7), 10, skin);
    p.fillRect(c.rect(f(-5), 0, f(18), 4), skin.darker(115));
    QPainterPath trunk;
    const QPointF apex = at.value("ApicePosterior"), lumbar = at.value("ApiceLordose");
    // The back runs through its markers: C7, the posterior apex, the lumbar apex.
    trunk.moveTo(at.value("C7"));
    trunk.lineTo(apex);
    trunk.lineTo(lumbar);
    trunk.lineTo(c.px(f(-12), 95));
    trunk.lineTo(c.px(f(-10), 84));
    trunk.lineTo(c.px(f(12), 84));
    trunk.lineTo(c.px(f(12), 110));
    trunk.quadTo(c.px(f(14), 128), c.px(f(8), 140));
    trunk.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(trunk, skin);
    p.fillRect(c.rect(f(-12.5), 84, f(12.5), 97), c.s.shorts);
    drawLimb(p, c, at.value("TuberculoMaior"), c.px(f(1), 102), 8, skin.darker(105));
    drawLimb(p, c, c.px(f(1), 102), c.px(f(5), 76), 7, skin.darker(105));
    p.fillRect(c.rect(f(-6), 138, f(4), 148), skin);
    // The head around the ear, the face ahead of it.
    const QPointF tragus = at.value("Tragus");
    p.setBrush(skin);
    p.drawEllipse(QRectF(tragus.x() - c.cm(10), tragus.y() - c.cm(14), c.cm(20), c.cm(24))
                      .translated(forward * c.cm(3), 0));
}

// Bent forward with the arms hanging: from the front the back shows as a hump, in profile as an arc.
void drawFlexion(QPainter& p, const Canvas& c, const exam::PointSet& at, bool profile)
{
    const QColor skin = c.s.skin;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (profile) {
        drawLimb(p, c, c.px(-2, 86), c.px(0, 47), 14, skin);
        drawLimb(p, c, c.px(0, 47), c.px(-1, 7), 10, skin);
        p.fillRect(c.rect(-5, 0, 18, 4), skin.darker(115));
        QPainterPath back;
        back.moveTo(c.px(-10, 84));
        back.quadTo(at.value("EIPS"), at.value("ApiceDorso"));
        back.quadTo(c.px(40, 100), c.px(48, 80));
        back.lineTo(c.px(42, 70));
        back.quadTo(c.px(25, 80), c.px(8, 84));
        back.closeSubpath();
        p.fillPath(back, skin);
        p.fillRect(c.rect(-12, 80, 8, 94), c.s.shorts);
        drawLimb(p, c, c.px(40, 86), c.px(44, 30), 7, skin.darker(105));
        p.setBrush(skin);
        p.drawEllipse(QRectF(c.px(42, 78), c.px(62, 56)).normalized());
        return;
    }
    for (double s : {1.0, -1.0}) {
        drawLimb(p, c, c.px(s * 9, 86), c.px(s * 10, 48), 13, skin);
        drawLimb(p, c, c.px(s * 10, 48), c.px(s * 10.5, 6), 10, skin);
        p.fillRect(c.rect(s * 6, 0, s * 16, 4), skin.darker(115));
        drawLimb(p, c, c.px(s * 15, 100), c.px(s * 9, 45), 7, skin.darker(105));
    }
    QPainterPath back;
    back.moveTo(c.px(-21, 92));
    back.quadTo(at.value("ApiceDorsoEsquerdo") + QPointF(0, -8 * c.k), c.px(0, 104));
    back.quadTo(at.value("ApiceDorsoDireito") + QPointF(0, -8 * c.k), c.px(21, 92));
    back.lineTo(c.px(18, 80));
    back.lineTo(c.px(-18, 80));
    back.closeSubpath();
    p.fillPath(back, skin);
    p.setBrush(skin.darker(105));
    p.drawEllipse(QRectF(c.px(-9, 82), c.px(9, 62)).normalized());
}

// What a camera adds to the markers' neighbourhood that is not a marker: shine on the skin, a
// necklace with its pendant, a bracelet and the buttons of the shorts.
void drawAccessories(QPainter& p, const Canvas& c, const exam::ViewProtocol& view)
{
    if (view.key.startsWith(QLatin1String("flexao"))) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 250));
    for (const QPointF& shine : {QPointF(-3, 120), QPointF(4, 60), QPointF(-11, 30)})
        p.drawEllipse(c.px(shine.x(), shine.y()), c.cm(0.2), c.cm(0.15));
    if (view.facing == exam::Facing::Camera) {
        QPainterPath chain;
        chain.moveTo(c.px(-5, 139));
        chain.quadTo(c.px(0, 128), c.px(5, 139));
        p.setPen(QPen(QColor(225, 225, 215), c.cm(0.15)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chain);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 230, 225));
        p.drawEllipse(c.px(0, 132.5), c.cm(0.4), c.cm(0.4));
        p.setBrush(QColor(120, 90, 60));
        for (double x : {-2.0, 0.0, 2.0})
            p.drawEllipse(c.px(x, 95), c.cm(0.6), c.cm(0.6));
    }
    // A silver bracelet round the left wrist.
    const double wrist = view.facing == exam::Facing::Camera ? 25
                         : view.facing == exam::Facing::Away ? -25
                                                             : 4.5;
    p.setBrush(QColor(215, 215, 215));
    p.drawRoundedRect(QRectF(c.px(wrist - 3.5, 78), c.px(wrist + 3.5, 77)), c.cm(0.3), c.cm(0.3));
}

void drawMarkers(QPainter& p, const Canvas& c, const exam::PointSet& points)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double r = c.cm(c.s.markerCm / 2);
    for (const QPointF& at : points) {
        if (c.s.demonstrationMarkers) {
            QRadialGradient shade(at - QPointF(r / 3, r / 3), r * 1.4);
            shade.setColorAt(0, Qt::white);
            shade.setColorAt(1, QColor(205, 205, 205));
            p.setPen(QPen(QColor(120, 120, 120), 1 * c.k));
            p.setBrush(shade);
            p.drawEllipse(at, r, r);
            continue;
        }
        // A ball lit from the upper left: its lower right a little darker, never as dark as a rim.
        QRadialGradient shade(at - QPointF(r / 2, r / 2), r * 2);
        shade.setColorAt(0, c.s.marker.lighter(104));
        shade.setColorAt(1, c.s.marker.darker(112));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawEllipse(at, r, r);
        if (c.s.highlight) {
            p.setBrush(QColor(255, 255, 255));
            p.drawEllipse(at - QPointF(r * 0.4, r * 0.4), r * 0.22, r * 0.18);
        }
    }
}

// Light falling off towards the floor, blur and sensor noise, as a camera takes the picture.
void applyCamera(QImage& image, const Scene& s)
{
    if (s.falloff == 0 && s.blurPx == 0 && s.noise == 0) return;
    cv::Mat bgra(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    cv::Mat work;
    bgra.convertTo(work, CV_32FC4);
    if (s.blurPx > 0) cv::GaussianBlur(work, work, cv::Size(), s.blurPx);
    if (s.falloff != 0)
        for (int y = 0; y < work.rows; ++y)
            work.row(y) *= 1.0 - s.falloff * y / work.rows;
    if (s.noise > 0) {
        cv::Mat noise(work.size(), work.type());
        cv::RNG rng(0x5eed);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar(s.noise, s.noise, s.noise, 0));
        work += noise;
    }
    work.convertTo(bgra, CV_8UC4);
    cv::Mat alpha(bgra.size(), CV_8UC1, cv::Scalar(255));
    cv::mixChannels(&alpha, 1, &bgra, 1, std::vector<int>{0, 3}.data(), 1);
}

// Where each point of the view sits on this person, in the body plane.
exam::PointSet landmarks(const exam::ViewProtocol& view, const Posture& s, const Canvas& c)
{
    exam::PointSet at;
    const auto put = [&](const char* id, double x, double h) {
        at.insert(QString::fromLatin1(id), c.px(x, h));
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

Scene Scene::framed(double pxPerCm)
{
    Scene s;
    s.pxPerCm = pxPerCm;
    s.width = int(std::lround(90 * pxPerCm));
    s.height = int(std::lround(185 * pxPerCm));
    s.plumbX = s.width / 2.0;
    s.floorY = s.height - 8 * pxPerCm;
    return s;
}

PosturePhotograph renderPosturePhotograph(const QString& viewName, const Posture& posture, const Scene& scene)
{
    const exam::ViewProtocol* view = exam::findProtocol(viewName);
    Q_ASSERT(view);
    const Canvas c(scene);
    PosturePhotograph out;
    out.truth.points = landmarks(*view, posture, c);
    out.truth.references.pxPerCm = scene.pxPerCm;
    out.truth.references.floor =
        QLineF(QPointF(60 * c.k, scene.floorY), QPointF(scene.width - 60 * c.k, scene.floorY));
    out.truth.references.plumb =
        QLineF(QPointF(scene.plumbX, 20 * c.k), QPointF(scene.plumbX, scene.floorY - 40 * c.k));
    out.markerDiameterPx = c.cm(scene.markerCm);

    out.image = QImage(scene.width, scene.height, QImage::Format_RGB32);
    QPainter p(&out.image);
    if (scene.tiltDegrees != 0) {
        QTransform tilt;
        tilt.translate(scene.width / 2.0, scene.height / 2.0);
        tilt.rotate(scene.tiltDegrees);
        tilt.translate(-scene.width / 2.0, -scene.height / 2.0);
        p.setTransform(tilt);
        for (QPointF& point : out.truth.points)
            point = tilt.map(point);
        out.truth.references.floor = tilt.map(*out.truth.references.floor);
        out.truth.references.plumb = tilt.map(*out.truth.references.plumb);
    }
    drawSetting(p, c);
    // The figure is drawn in the body's own frame; the tilt is the painter's.
    const exam::PointSet upright = landmarks(*view, posture, c);
    if (view->key.startsWith(QLatin1String("flexao")))
        drawFlexion(p, c, upright, view->key == QLatin1String("flexao-perfil"));
    else if (view->facing == exam::Facing::Camera || view->facing == exam::Facing::Away)
        drawFrontal(p, c, upright, view->facing == exam::Facing::Away);
    else
        drawProfile(p, c, upright, view->facing == exam::Facing::PictureRight ? 1 : -1);
    if (scene.accessories) drawAccessories(p, c, *view);
    drawPlumbLine(p, c);
    drawMarkers(p, c, upright);
    p.end();
    applyCamera(out.image, scene);
    return out;
}

} // namespace demo
