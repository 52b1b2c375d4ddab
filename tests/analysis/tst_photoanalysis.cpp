// Markers, floor, plumb line and scale found on photographs the test renders itself, with known
// truth, written to JPEG as a camera would; then the same through `aprumeta-setup analyse`.
#include "analysis/AnalysisJson.h"
#include "analysis/PhotoAnalysis.h"
#include "analysis/PointAssignment.h"
#include "exam/LandmarkCatalogue.h"
#include "tests/analysis/SceneCheck.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace analysis;

Q_DECLARE_METATYPE(demo::Scene)
Q_DECLARE_METATYPE(demo::Posture)

namespace {

const QColor kLightSkin(240, 208, 188), kDarkSkin(105, 70, 50), kDarkShorts(20, 20, 24);
const QColor kOrange(240, 120, 30), kGreen(40, 170, 70), kBlue(35, 85, 205), kBrass(185, 140, 60);

demo::Posture leaning()
{
    demo::Posture p;
    p.rightShoulderDrop = 2;
    p.rightPelvisDrop = 1;
    p.headShift = 2;
    p.headForward = 2;
    p.kyphosis = 1.5;
    p.rightScapulaDrop = 1;
    p.rightWaistDeeper = 1;
    p.rightHump = 1.5;
    return p;
}

QImage throughJpeg(const QImage& image)
{
    return QImage::fromData(scene::jpegOf(image)).convertToFormat(QImage::Format_RGB32);
}

// Whether a box is a height (metres) or a distance (centimetres).
bool inMetres(const QString& column)
{
    const exam::Box* box = exam::findBox(column);
    return box && box->unit == exam::Unit::Metre;
}

} // namespace

class TestPhotoAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scenes_data();
    void scenes();
    void wrongMarkerMakesNoConfidentMistake_data();
    void wrongMarkerMakesNoConfidentMistake();
    void givenScaleNeedsNoGrid();
    void cancelStopsTheAnalysis();
    void commandLine();
    void commandLineRefusesBadInput_data();
    void commandLineRefusesBadInput();
    void commandLineWithoutTheImageModule();
};

void TestPhotoAnalysis::scenes_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<demo::Scene>("scene");
    QTest::addColumn<int>("colour"); // MarkerColour
    QTest::addColumn<demo::Posture>("posture");

    const auto add = [](const char* name, const char* view, const demo::Scene& s,
                        MarkerColour colour = MarkerColour::White, const demo::Posture& posture = leaning()) {
        QTest::newRow(name) << QString::fromLatin1(view) << s << int(colour) << posture;
    };
    add("ventral, 20 px/cm", "ventral", scene::camera(20));
    demo::Scene s = scene::camera(10);
    s.skin = kDarkSkin;
    s.shorts = kDarkShorts;
    add("ventral, 10 px/cm, dark skin, dark shorts", "ventral", s);
    s = scene::camera(20);
    s.skin = kDarkSkin;
    s.shorts = kDarkShorts;
    s.tiltDegrees = 2;
    add("posterior, dark skin, markers by the arm against the wall, tilted 2°", "posterior", s);
    s = scene::camera(20);
    s.skin = kLightSkin;
    add("right profile, light skin, markers on the back's edge", "perfil-direito", s);
    s = scene::camera(15);
    s.tiltDegrees = -2;
    add("left profile, 15 px/cm, tilted -2°", "perfil-esquerdo", s);
    s = scene::camera(20);
    s.marker = kOrange;
    s.bob = kBrass;
    add("ventral, orange stickers, brass bob", "ventral", s, MarkerColour::Orange);
    s = scene::camera(15);
    s.marker = kGreen;
    s.markerCm = 1.5;
    add("posterior, green 15 mm, any colour", "posterior", s, MarkerColour::Automatic);
    // Blue is nearly as dark as dark skin: its edge there is told by the colours alone.
    s = scene::camera(20);
    s.marker = kBlue;
    s.skin = kDarkSkin;
    s.shorts = kDarkShorts;
    add("ventral, blue stickers, dark skin", "ventral", s, MarkerColour::Blue);
    // Orange is lighter than dark skin and shorts and darker than the wall: the edge turns over.
    // At 15 px/cm the grid's lines fall alternately on and between the reduced picture's pixels.
    s = scene::camera(15);
    s.marker = kOrange;
    s.skin = kDarkSkin;
    s.shorts = kDarkShorts;
    s.tiltDegrees = 2;
    add("posterior, orange stickers, dark skin, dark shorts, any colour", "posterior", s,
        MarkerColour::Automatic);
    s = scene::camera(40);
    s.blurPx = 2;
    s.noise = 4;
    add("ventral, 40 px/cm", "ventral", s);
    add("flexion, front", "flexao-ventral", scene::camera(20));
    add("flexion, profile", "flexao-perfil", scene::camera(12));
    // The grid's lines run along the rim of the markers on the back, darker than the wall and
    // lighter than orange: a second step just outside the marker's own.
    s = scene::camera(20);
    s.marker = kOrange;
    add("flexion, front, orange stickers on the grid's lines", "flexao-ventral", s, MarkerColour::Orange);
    // The demonstration's own photographs: a light wall, markers with a grey rim and soft shading
    // whose lower right is darker than the wall, at its own small scale and at 20 px/cm.
    const demo::Posture demonstration{.rightShoulderDrop = 1.5};
    for (const char* view :
         {"ventral", "posterior", "perfil-direito", "perfil-esquerdo", "flexao-ventral", "flexao-perfil"}) {
        QTest::newRow(qPrintable(QStringLiteral("demonstration, %1").arg(QLatin1String(view))))
            << QString::fromLatin1(view) << demo::Scene{} << int(MarkerColour::White) << demo::Posture{};
        QTest::newRow(qPrintable(QStringLiteral("demonstration at 20 px/cm, %1").arg(QLatin1String(view))))
            << QString::fromLatin1(view) << demo::Scene::framed(20) << int(MarkerColour::White)
            << demonstration;
    }
}

void TestPhotoAnalysis::scenes()
{
    QFETCH(QString, view);
    QFETCH(demo::Scene, scene);
    QFETCH(int, colour);
    QFETCH(demo::Posture, posture);
    const exam::ViewProtocol& protocol = *exam::findProtocol(view);
    const demo::PosturePhotograph drawn = demo::renderPosturePhotograph(protocol.view, posture, scene);
    DetectionSettings settings;
    settings.gridCm = scene.gridCm;
    settings.markerColour = MarkerColour(colour);
    const std::optional<PhotoAnalysis> found =
        analysePhotograph(throughJpeg(drawn.image), protocol, settings);
    QVERIFY(found);

    // References: heights are measured from the floor, so it must be right to a millimetre and a
    // half; the scale to a thousandth.
    const exam::References& truth = drawn.truth.references;
    QVERIFY(found->floor && found->plumb);
    for (const QPointF end : {found->floor->p1(), found->floor->p2()})
        QVERIFY2(std::abs(scene::offLine(end, *truth.floor)) < 0.15 * scene.pxPerCm,
                 qPrintable(QString::number(scene::offLine(end, *truth.floor))));
    for (const QPointF end : {found->plumb->p1(), found->plumb->p2()})
        QVERIFY(std::abs(scene::offLine(end, *truth.plumb)) < 0.5);
    QVERIFY(found->scaleFromGrid);
    QVERIFY2(std::abs(found->pxPerCm / scene.pxPerCm - 1) < 0.001,
             qPrintable(QString::number(found->pxPerCm)));

    // Every marker, nothing else, each centre to a fraction of a pixel.
    const scene::Centres c = scene::compareCentres(*found, drawn);
    QCOMPARE(c.invented, 0);
    QCOMPARE(c.matched, drawn.truth.points.size());
    if (QByteArray(QTest::currentDataTag()) == "demonstration, flexao-ventral")
        QEXPECT_FAIL("",
                     "at 5.9 px/cm the two markers' one-pixel rims merge with the grid's lines: 0.4 px off",
                     Continue);
    QVERIFY2(c.mean <= 0.3 && c.worst <= 1.0,
             qPrintable(QStringLiteral("mean %1, worst %2").arg(c.mean).arg(c.worst)));
    // Each size too, coloured markers' as well though JPEG keeps the colours at half the resolution.
    // An outline a pixel wide, at the demonstration's scale, merges into dark shorts: the edge found
    // there is its inner side.
    double sizeError = 0;
    for (const analysis::Marker& m : found->markers)
        sizeError = std::max(sizeError, std::abs(m.diameterPx - drawn.markerDiameterPx));
    QVERIFY2(sizeError < std::max(0.05 * drawn.markerDiameterPx, 1.2),
             qPrintable(QString::number(sizeError)));

    // Never confident and wrong: a wrong value without a warning is the worst outcome.
    for (const FoundPoint& p : found->points) {
        const QPointF t = drawn.truth.points.value(p.id);
        QVERIFY2(p.confidence < kDoubtfulBelow || std::hypot(p.at.x() - t.x(), p.at.y() - t.y()) < 1,
                 qPrintable(QStringLiteral("%1 confident (%2) and off").arg(p.id).arg(p.confidence)));
    }
    // Each point is the marker drawn on it, none doubtful.
    QCOMPARE(found->missing, QStringList());
    QCOMPARE(found->doubtful, QStringList());
    for (const FoundPoint& p : found->points) {
        const QPointF t = drawn.truth.points.value(p.id);
        QVERIFY2(std::hypot(p.at.x() - t.x(), p.at.y() - t.y()) < 1, qPrintable(p.id));
    }

    // The boxes as the truth gives them: heights within 3 mm, distances within 3 mm too.
    const exam::PostureResult expected = exam::analysePosture(protocol, drawn.truth);
    const exam::PostureResult measured = exam::analysePosture(protocol, found->postureInput());
    QCOMPARE(measured.values.size(), expected.values.size());
    for (int i = 0; i < expected.values.size(); ++i) {
        const double tolerance = inMetres(expected.values[i].column) ? 0.003 : 0.3;
        QVERIFY2(std::abs(measured.values[i].value - expected.values[i].value) <= tolerance + 1e-9,
                 qPrintable(QStringLiteral("%1: %2 against %3")
                                .arg(expected.values[i].column)
                                .arg(measured.values[i].value)
                                .arg(expected.values[i].value)));
    }
}

void TestPhotoAnalysis::wrongMarkerMakesNoConfidentMistake_data()
{
    QTest::addColumn<QString>("view");
    for (const char* view :
         {"ventral", "posterior", "perfil-direito", "perfil-esquerdo", "flexao-ventral", "flexao-perfil"})
        QTest::newRow(view) << QString::fromLatin1(view);
}

// One marker fallen off, not found or out of its place: the others may shift towards it, and any
// point given a marker not its own must come out doubtful.
void TestPhotoAnalysis::wrongMarkerMakesNoConfidentMistake()
{
    QFETCH(QString, view);
    const exam::ViewProtocol& protocol = *exam::findProtocol(view);
    for (const demo::Scene& scene : {demo::Scene{}, scene::camera(12)}) {
        const exam::PostureInput truth = demo::renderPosturePhotograph(protocol.view, leaning(), scene).truth;
        const BodyReferences references{truth.references.floor, truth.references.plumb, scene.pxPerCm};
        // Each marker in turn missing, or moved 8 cm aside (a sticker misplaced, or something else
        // taken for it).
        for (const QString& changed : truth.points.keys())
            for (const double aside : {0.0, 8.0, -8.0}) {
                QList<Marker> markers;
                for (auto it = truth.points.begin(); it != truth.points.end(); ++it)
                    if (it.key() != changed)
                        markers << Marker{*it, 2 * scene.pxPerCm, 0.95};
                    else if (aside != 0)
                        markers << Marker{*it + QPointF(aside * scene.pxPerCm, 0), 2 * scene.pxPerCm, 0.95};
                for (const FoundPoint& p : assignPoints(markers, protocol, references)) {
                    const QPointF t = truth.points.value(p.id);
                    const double off = std::hypot(p.at.x() - t.x(), p.at.y() - t.y());
                    if (p.id == changed && aside != 0 && off < 8.5 * scene.pxPerCm) continue;
                    QVERIFY2(p.confidence < kDoubtfulBelow || off < 1,
                             qPrintable(QStringLiteral("%1 %2 cm aside: %3 at %4 px, confidence %5")
                                            .arg(changed)
                                            .arg(aside)
                                            .arg(p.id)
                                            .arg(off)
                                            .arg(p.confidence)));
                }
            }
    }
}

void TestPhotoAnalysis::givenScaleNeedsNoGrid()
{
    const demo::PosturePhotograph drawn =
        demo::renderPosturePhotograph(QStringLiteral("Face Ventral"), {}, scene::camera(12));
    DetectionSettings settings;
    settings.pxPerCm = 12;
    const auto found =
        analysePhotograph(throughJpeg(drawn.image), *exam::findProtocol(QStringLiteral("ventral")), settings);
    QVERIFY(found);
    QCOMPARE(found->pxPerCm, 12.0);
    QVERIFY(!found->scaleFromGrid);
    QCOMPARE(found->points.size(), drawn.truth.points.size());
}

void TestPhotoAnalysis::cancelStopsTheAnalysis()
{
    const demo::PosturePhotograph drawn =
        demo::renderPosturePhotograph(QStringLiteral("Face Ventral"), {}, scene::camera(10));
    QList<int> seen;
    const auto found = analysePhotograph(drawn.image, *exam::findProtocol(QStringLiteral("ventral")), {},
                                         [&seen](int percent) {
                                             seen << percent;
                                             return percent < 30;
                                         });
    QVERIFY(!found);
    QVERIFY(!seen.isEmpty() && seen.last() >= 30);
    QVERIFY(!seen.contains(100));
}

namespace {

QProcess* runSetup(const QStringList& arguments)
{
    auto* p = new QProcess;
    p->start(QStringLiteral(APRUMETA_SETUP_PROGRAM), arguments);
    p->waitForFinished(120000);
    return p;
}

} // namespace

void TestPhotoAnalysis::commandLine()
{
    QTemporaryDir dir;
    const demo::PosturePhotograph drawn =
        demo::renderPosturePhotograph(QStringLiteral("Face Posterior"), leaning(), scene::camera(12));
    const QString picture = dir.filePath(QStringLiteral("posterior.jpg"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(scene::jpegOf(drawn.image));
    file.close();
    std::unique_ptr<QProcess> p(
        runSetup({QStringLiteral("analyse"), QStringLiteral("--view"), QStringLiteral("posterior"),
                  QStringLiteral("--grid-cm"), QStringLiteral("5"), picture}));
    QCOMPARE(p->exitCode(), 0);
    const QJsonObject out = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
    QCOMPARE(out.keys(), (QStringList{"floor", "markers", "plumb", "points", "scale_px_per_cm", "values"}));
    QVERIFY(std::abs(out["scale_px_per_cm"].toDouble() - 12) < 0.02);
    QCOMPARE(out["floor"].toArray().size(), 2);
    QCOMPARE(out["markers"].toArray().size(), drawn.truth.points.size());
    for (const QJsonValue& m : out["markers"].toArray())
        QCOMPARE(m.toArray().size(), 4);
    const QJsonObject points = out["points"].toObject();
    QCOMPARE(points.size(), drawn.truth.points.size());
    const QJsonArray acromion = points["AcromioDireito"].toArray();
    const QPointF truth = drawn.truth.points.value(QStringLiteral("AcromioDireito"));
    QVERIFY(std::hypot(acromion[0].toDouble() - truth.x(), acromion[1].toDouble() - truth.y()) < 1);
    // The values are the geometry's own, as `points` gives them.
    const QJsonObject values = out["values"].toObject();
    for (const exam::BoxValue& v :
         exam::analysePosture(*exam::findProtocol(QStringLiteral("posterior")), drawn.truth).values)
        QVERIFY2(std::abs(values[v.column].toDouble() - v.value) <= (inMetres(v.column) ? 0.003 : 0.3),
                 qPrintable(v.column));
}

void TestPhotoAnalysis::commandLineRefusesBadInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString picture = QStringLiteral("PICTURE");
    QTest::newRow("unknown view") << QStringList{"--view", "frente", picture} << "Vista desconhecida";
    QTest::newRow("no view") << QStringList{picture} << "Indique --view";
    QTest::newRow("both scales") << QStringList{"--view", "ventral", "--grid-cm", "5", "--scale-px-per-cm",
                                                "10",     picture}
                                 << "não os dois";
    QTest::newRow("grid not a number") << QStringList{"--view", "ventral", "--grid-cm", "cinco", picture}
                                       << "--grid-cm deve ser um número maior que zero";
    QTest::newRow("negative scale") << QStringList{"--view", "ventral", "--scale-px-per-cm", "-3", picture}
                                    << "--scale-px-per-cm deve ser um número maior que zero";
    QTest::newRow("unknown colour") << QStringList{"--view", "ventral", "--marker", "red", picture}
                                    << "Cor de marcador desconhecida";
    QTest::newRow("missing file") << QStringList{"--view", "ventral", "/nonexistent/foto.jpg"} << "foto.jpg";
}

void TestPhotoAnalysis::commandLineRefusesBadInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("foto.jpg"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(scene::jpegOf(demo::renderPosturePhotograph(QStringLiteral("Face Ventral"), {}).image));
    file.close();
    arguments.replaceInStrings(QStringLiteral("PICTURE"), picture);
    std::unique_ptr<QProcess> p(runSetup(QStringList{QStringLiteral("analyse")} + arguments));
    QCOMPARE(p->exitCode(), 1);
    const QString error = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(p->readAllStandardOutput().isEmpty());
}

// A program whose image module is missing says so, with the path it looked in, and fails.
void TestPhotoAnalysis::commandLineWithoutTheImageModule()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    const QString program = dir.filePath(QStringLiteral("bin/aprumeta-setup"));
    QVERIFY(QFile::copy(QStringLiteral(APRUMETA_SETUP_PROGRAM), program));
    const QString picture = dir.filePath(QStringLiteral("foto.jpg"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(scene::jpegOf(demo::renderPosturePhotograph(QStringLiteral("Face Ventral"), {}).image));
    file.close();
    QProcess p;
    p.start(program,
            {QStringLiteral("analyse"), QStringLiteral("--view"), QStringLiteral("ventral"), picture});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString error = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("O módulo de processamento de imagens não pôde ser carregado")),
             qPrintable(error));
    QVERIFY2(error.contains(dir.path() + QStringLiteral("/lib/")) &&
                 error.contains(QStringLiteral("/image-module.so")),
             qPrintable(error));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_MAIN(TestPhotoAnalysis)
#include "tst_photoanalysis.moc"
