// Boxes and postural angles from points marked on a photograph, checked on cases built by hand: each
// case through the library and through `aprumeta-setup points`, then the path on to a report text.
#include "exam/LandmarkProtocol.h"
#include "exam/PointsJson.h"
#include "exam/PostureGeometry.h"
#include "rules/Rules.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>

using namespace exam;

namespace {

// The photograph of every case: 1 px = 1 mm (10 px/cm), the floor at y = 2300, the plumb line at
// x = 1000. A height of 1,458 m is therefore y = 2300 − 1458.
const QSize kPicture(2000, 2400);

// A point is written as the pair [x, y] in pixels, y growing downwards as in the picture; the
// reader refuses a list of any other form, such as [1].
QJsonArray xy(double x, double y)
{
    return {x, y};
}

// Builds the points file as the user would write it. The scale is put in regardless; the two lines
// can be left out, so that a case can show which boxes and angles depend on them.
QJsonObject input(const QJsonObject& points, bool floor = true, bool plumb = true)
{
    QJsonObject in{{"scale_px_per_cm", 10.0}, {"points", points}};
    if (floor) in.insert("floor", QJsonArray{xy(100, 2300), xy(1900, 2300)});
    if (plumb) in.insert("plumb", QJsonArray{xy(1000, 200), xy(1000, 2290)});
    return in;
}

// Every coordinate of the input moved by `move`: the same client, photographed differently.
QJsonObject moved(const QJsonObject& in, const std::function<QPointF(QPointF)>& move)
{
    // Moves one [x, y] pair and writes it back in the same form. The same function serves the ends
    // of the lines and the points, so lines and points cannot drift apart.
    const auto one = [&move](const QJsonValue& v) {
        const QPointF p = move(QPointF(v[0].toDouble(), v[1].toDouble()));
        return xy(p.x(), p.y());
    };
    // Starting from a copy keeps the keys that hold no coordinates, such as the scale. A movement
    // must therefore keep distances as they are, as a turn or a mirroring does, or the scale would
    // no longer fit.
    QJsonObject out = in;
    // A line the input lacks must stay absent. Moving it all the same would read two ends at (0,
    // 0) and put in a line that the case meant to leave out.
    for (const char* line : {"floor", "plumb"})
        if (in.contains(line)) out.insert(line, QJsonArray{one(in[line][0]), one(in[line][1])});
    QJsonObject points;
    const QJsonObject given = in["points"].toObject();
    for (auto it = given.begin(); it != given.end(); ++it)
        points.insert(it.key(), one(it.value()));
    out.insert("points", points);
    return out;
}

// A camera turned about its axis: the floor line is no longer level in the picture.
QJsonObject tilted(const QJsonObject& in, double degrees)
{
    // The turn is about (1000, 1200), the middle of the picture. At 3° the floor's left end goes
    // from (100, 2300) to about (44, 2251) and its right end to about (1841, 2346). Lengths and
    // angles between points stay as they were, so a case keeps its expected values only if heights
    // are taken from the floor line and not from the picture's rows.
    const double r = qDegreesToRadians(degrees);
    return moved(in, [r](QPointF p) {
        const QPointF d = p - QPointF(1000, 1200);
        return QPointF(1000 + d.x() * std::cos(r) - d.y() * std::sin(r),
                       1200 + d.x() * std::sin(r) + d.y() * std::cos(r));
    });
}

// The right profile turned into the left one: the client faces the picture's left.
QJsonObject mirrored(const QJsonObject& in)
{
    // Mirrors about x = 1000, half the picture's width. The plumb line stands there and so falls
    // on itself, while the tragus goes from 1012 to 988: still 12 px ahead of the line for a
    // client who now faces left.
    return moved(in, [](QPointF p) { return QPointF(2000 - p.x(), p.y()); });
}

// Places, replaces or removes one point in a copy of the input. A null position takes the point
// out altogether, which is how a case says "not marked"; a name the view does not know goes in
// unchecked, as the error cases need.
QJsonObject withPoint(QJsonObject in, const QString& name, const QJsonValue& at)
{
    QJsonObject points = in["points"].toObject();
    if (at.isNull())
        points.remove(name);
    else
        points.insert(name, at);
    in.insert("points", points);
    return in;
}

// The expected results of a case with something missing: the full map less the boxes or angles
// that can no longer be measured. Taken by value, so the shared constants stay whole.
QVariantMap without(QVariantMap map, const QStringList& keys)
{
    for (const QString& k : keys)
        map.remove(k);
    return map;
}

// The client's right on the picture's left: right acromion 1,458 m, left 1,442 m, right iliac spine
// 0,953 m, left 0,951 m; glabela 12 mm right of the plumb line.
QJsonObject ventralPoints()
{
    // Besides the heights, the legs are laid out so that the angles can be worked out by hand.
    // Right leg: from trochanter (850, 1450) to knee (870, 1800) is 20 px across and 350 down,
    // from knee to malleolus (860, 2250) 10 back and 450 down.
    return {
        {"Glabela", xy(1012, 620)},
        {"TragusDireito", xy(930, 700)},
        {"TragusEsquerdo", xy(1070, 700)},
        {"AcromioDireito", xy(800, 2300 - 1458)},
        {"AcromioEsquerdo", xy(1200, 2300 - 1442)},
        {"EIASDireita", xy(880, 2300 - 953)},
        {"EIASEsquerda", xy(1120, 2300 - 951)},
        {"TrocanterDireito", xy(850, 1450)},
        {"TrocanterEsquerdo", xy(1150, 1450)},
        {"JoelhoDireito", xy(870, 1800)},   // towards the middle of the line trochanter–malleolus
        {"JoelhoEsquerdo", xy(1160, 1800)}, // towards the outside
        {"PatelaDireita", xy(900, 1780)},
        {"PatelaEsquerda", xy(1100, 1780)},
        {"TuberosidadeTibialDireita", xy(895, 1850)},
        {"TuberosidadeTibialEsquerda", xy(1103, 1850)},
        {"MaleoloLateralDireito", xy(860, 2250)},
        {"MaleoloLateralEsquerdo", xy(1140, 2250)},
    };
}

// Keyed by box column, which is not always the name of the point: CristaIliacaDireita comes from
// the point EIASDireita. Heights are in metres; the glabela's distance and the girdle relations
// are in centimetres, so 12 px at 10 px/cm is 1,2.
const QVariantMap kVentralValues{
    {"AcromioDireito", 1.458},
    {"AcromioEsquerdo", 1.442},
    {"CristaIliacaDireita", 0.953},
    {"CristaIliacaEsquerda", 0.951},
    {"Glabela", 1.2},
    {"CinturaEscapular", 50.5},   // 145,8 − 95,3 cm
    {"CinturaEscapular_E", 49.1}, // 144,2 − 95,1 cm
};

// Degrees, rounded to one decimal after the whole sum: 3,270 + 1,273 = 4,543 gives 4,5 for the
// right leg. The sign of a leg follows the body and not the picture: both knees lie to the
// picture's right of their trochanter, which is inwards for the right leg (negative) and outwards
// for the left (positive).
const QVariantMap kVentralAngles{
    {"AlinhamentoHorizontalCabeca", 0.0},
    {"AlinhamentoHorizontalAcromios", 2.3},       // atan(16/400), the right higher
    {"AlinhamentoHorizontalEIAS", 0.5},           // atan(2/240)
    {"AnguloAcromiosEIAS", 1.8},                  // 2,291 − 0,477
    {"AnguloFrontalMembroInferiorDireito", -4.5}, // atan(20/350) + atan(10/450), valgus
    {"AnguloFrontalMembroInferiorEsquerdo", 4.2}, // atan(10/350) + atan(20/450), varus
    {"AnguloQDireito", 6.7},                      // atan(20/433) + atan(5/70)
    {"AnguloQEsquerdo", 5.1},                     // atan(20/431) + atan(3/70)
};

// Facing the picture's right. The posterior apex 9 cm behind the plumb line, the tragus 1,2 cm ahead
// of it, the greater tubercle 1,5 cm behind it.
QJsonObject profilePoints()
{
    // Ahead of the plumb line means x greater than 1000 here. The left profile has no points of
    // its own: it is this one passed through mirrored().
    return {
        {"Tragus", xy(1012, 500)},          {"C7", xy(940, 560)},
        {"TuberculoMaior", xy(985, 800)},   {"ApicePosterior", xy(910, 1000)},
        {"ApiceLordose", xy(960, 1250)},    {"CristaIliaca", xy(1030, 1300)},
        {"Trocanter", xy(1000, 1400)},      {"Joelho", xy(1010, 1800)},
        {"MaleoloLateral", xy(1005, 2250)},
    };
}

// The first box is measured from the plumb line, 1000 − 910 = 90 px or 9,0 cm. The other four are
// measured forwards from the posterior apex at x = 910: the tragus 1012 − 910 = 102 px, the
// tubercle 75, the lordosis 50, the iliac crest 120. The suffix is empty for the right profile and
// "_E" for the left, whose boxes have their own columns.
QVariantMap profileValues(const QString& suffix)
{
    return {{"ApicePosteriorPrumo" + suffix, 9.0},
            {"PavilhaoAuditivo" + suffix, 10.2},
            {"AcromioPerfil" + suffix, 7.5},
            {"LordoseLombar" + suffix, 5.0},
            {"CristaIliacaPerfil" + suffix, 12.0}};
}

// Positive means the upper point, or the knee, lies ahead in the direction the client faces. The
// identifiers take no side suffix, so both profiles are held to this one map.
const QVariantMap kProfileAngles{
    {"AnguloCraniovertebral", 39.8},     // atan(60/72)
    {"AlinhamentoVerticalCabeca", 5.1},  // atan(27/300), the tragus ahead
    {"AlinhamentoVerticalTronco", -1.4}, // atan(15/600), the tubercle behind the trochanter
    {"AlinhamentoVerticalCorpo", -0.8},  // atan(20/1450)
    {"AnguloJoelho", 2.1},               // atan(10/400) + atan(5/450), the knee ahead
};

// Brings the command's printed object to the type of the expected maps, so that compareMaps() can
// serve both the library and the command.
QVariantMap toMap(const QJsonObject& o)
{
    return o.toVariantMap();
}

// The path comes in as a string macro set by the build, so the tests run the program just built
// and not one found on the search path.
QString setupProgram()
{
    return QStringLiteral(APRUMETA_SETUP_PROGRAM);
}

} // namespace

// The geometry cases are written once and run twice, by library() in this process and by command()
// through the program. The other tests cover what surrounds them: refused input, the stored form,
// the way on to the report text, the agreement of the protocols with the views and the help page,
// and the limits of measurement error. The temporary directory lives as long as the object, so
// files written by one test stay there for the next.
class TestPostureGeometry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the blank photograph, set once by initTestCase(). The program is given it with the
    // points and names its size when a point falls outside.
    QString m_picture;

    // What one run of the program left behind. Standard output is kept as bytes for the JSON
    // parser; standard error is decoded as UTF-8 because the messages to be matched have accents.
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QString err;
    };

    // Runs "points" with the options first, then the picture and the points file. Without json
    // neither path is passed, which is the form --list takes.
    Run runPoints(const QStringList& args, const QByteArray& json = {})
    {
        QStringList all{QStringLiteral("points")};
        all << args;
        // Null, not empty: a case may hand over a file with nothing in it and still have it passed
        // on.
        if (!json.isNull()) {
            const QString file = m_dir.filePath(QStringLiteral("pontos.json"));
            // The same file name serves run after run; Truncate keeps the tail of a longer earlier
            // file from being read as part of this one.
            QFile f(file);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(json);
            // The file is closed before the program starts, since bytes still in the buffer would
            // not be seen by another process.
            f.close();
            all << m_picture << file;
        }
        QProcess p;
        p.start(setupProgram(), all);
        p.waitForFinished(60000);
        return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
    }

    // The table shared by library_data() and command_data(). Both test functions fetch these four
    // columns by name and type, so a column changed here must be changed in both. The values and
    // angles are complete: a box that appears without being listed fails the case as much as one
    // that is missing.
    static void addCases()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QVariantMap>("angles");

        // The untouched case, from which the ventral rows below are made by one change each.
        const QJsonObject ventral = input(ventralPoints());
        QTest::newRow("ventral, level floor") << "ventral" << ventral << kVentralValues << kVentralAngles;
        // The expected maps are those of the level picture, digit for digit: a camera turned 3°
        // either way may not change a box or an angle.
        QTest::newRow("ventral, floor at 3°")
            << "ventral" << tilted(ventral, 3) << kVentralValues << kVentralAngles;
        QTest::newRow("ventral, floor at -3°")
            << "ventral" << tilted(ventral, -3) << kVentralValues << kVentralAngles;
        // 988 is 12 px to the other side of the plumb line and the box still reads 1,2: this
        // distance is kept without a sign, unlike those of the profile.
        QTest::newRow("ventral, glabela left of the plumb line")
            << "ventral" << withPoint(ventral, "Glabela", xy(988, 620)) << kVentralValues << kVentralAngles;
        // One point takes with it whatever needs it: its own height, the left girdle relation, the
        // line between the acromions, and the angle between that line and the iliac one. The right
        // side stays complete.
        QTest::newRow("ventral, left acromion missing")
            << "ventral" << withPoint(ventral, "AcromioEsquerdo", QJsonValue::Null)
            << without(kVentralValues, {"AcromioEsquerdo", "CinturaEscapular_E"})
            << without(kVentralAngles, {"AlinhamentoHorizontalAcromios", "AnguloAcromiosEIAS"});
        // A proposal the user has not confirmed measures nothing, like a point not placed.
        QJsonObject doubtful = ventral;
        // The coordinates stay under "points"; the name in this list alone makes the result the
        // same as in the row before.
        doubtful.insert("doubtful", QJsonArray{"AcromioEsquerdo"});
        QTest::newRow("ventral, left acromion doubtful")
            << "ventral" << doubtful << without(kVentralValues, {"AcromioEsquerdo", "CinturaEscapular_E"})
            << without(kVentralAngles, {"AlinhamentoHorizontalAcromios", "AnguloAcromiosEIAS"});
        // Only the glabela is measured from the plumb line. Heights and angles come from the floor
        // line and the points, so they remain.
        QTest::newRow("ventral, no plumb line") << "ventral" << input(ventralPoints(), true, false)
                                                << without(kVentralValues, {"Glabela"}) << kVentralAngles;
        // Without the floor the angles go too, even those between points of one leg, and so do the
        // girdle relations, though they are differences of two heights. What is left is the
        // distance to the plumb line.
        QTest::newRow("ventral, no floor line") << "ventral" << input(ventralPoints(), false, true)
                                                << QVariantMap{{"Glabela", 1.2}} << QVariantMap();

        // From here on the client is seen from the side, and distances carry a sign: ahead or
        // behind.
        const QJsonObject profile = input(profilePoints());
        QTest::newRow("right profile") << "perfil-direito" << profile << profileValues("") << kProfileAngles;
        QTest::newRow("right profile, floor at 3°")
            << "perfil-direito" << tilted(profile, 3) << profileValues("") << kProfileAngles;
        // Mirrored points with the same numbers expected: "ahead" has to follow the view, or each
        // signed box and angle would come out reversed.
        QTest::newRow("left profile, facing the picture's left")
            << "perfil-esquerdo" << mirrored(profile) << profileValues("_E") << kProfileAngles;
        // The apex 2 cm ahead of the plumb line, the tragus 0,5 cm behind the apex: every sign turns.
        QVariantMap behind{{"ApicePosteriorPrumo", -2.0},
                           {"PavilhaoAuditivo", -2.5},
                           {"AcromioPerfil", -3.5},
                           {"LordoseLombar", -6.0},
                           {"CristaIliacaPerfil", 1.0}};
        // With the apex at x = 1020 the boxes are counted from there: 1000 − 1020 = −20 px for the
        // plumb line, 995 − 1020 = −25 for the tragus, 985 − 1020 = −35 for the tubercle, 960 −
        // 1020 = −60 for the lordosis, and 1030 − 1020 = 10 for the iliac crest, which is still
        // ahead. Only the two angles that use the tragus change.
        QVariantMap behindAngles = kProfileAngles;
        // From C7 at (940, 560) to the tragus at (995, 500): 55 px across and 60 up.
        behindAngles["AnguloCraniovertebral"] = 47.5;    // atan(60/55)
        // The tragus at 995 against the tubercle at 985, 300 px below it.
        behindAngles["AlinhamentoVerticalCabeca"] = 1.9; // atan(10/300)
        QTest::newRow("right profile, apex ahead of the plumb line")
            << "perfil-direito"
            << withPoint(withPoint(profile, "ApicePosterior", xy(1020, 1000)), "Tragus", xy(995, 500))
            << behind << behindAngles;

        // The client's right on the picture's right. Raw values with more digits than the boxes keep.
        QTest::newRow("posterior, units and digits")
            << "posterior"
            << input({{"EscapulaDireita", xy(1110, 2300 - 1123.6)},
                      {"EscapulaEsquerda", xy(890, 2300 - 1117.2)},
                      {"BracoDireito", xy(1236.37, 1500)},
                      {"CinturaDireita", xy(1180, 1500)},
                      {"BracoEsquerdo", xy(760, 1500)},
                      {"CinturaEsquerda", xy(812.34, 1500)}})
            << QVariantMap{{"Escapula", 1.124},
                           {"Escapula_E", 1.117},
                           {"AnguloTale", 5.64},
                           {"AnguloTale_E", 5.23}}
            << QVariantMap{{"AlinhamentoHorizontalEscapulas", 1.7}}; // atan(6,4/220)
        // The two columns named after the iliac spine hold the heights of the back's apexes here:
        // 720 px is 0,72 m and 695 px is 0,695 m.
        QTest::newRow("ventral flexion")
            << "flexao-ventral"
            << input(
                   {{"ApiceDorsoDireito", xy(850, 2300 - 720)}, {"ApiceDorsoEsquerdo", xy(1150, 2300 - 695)}})
            << QVariantMap{{"EspinhaIliacaPosterior", 0.72}, {"EspinhaIliacaPosterior_E", 0.695}}
            << QVariantMap{{"InclinacaoDorso", 4.8}}; // atan(25/300), the right side higher
        // Two heights and no angle: the empty map asserts that this view gives none.
        QTest::newRow("profile flexion")
            << "flexao-perfil"
            << input({{"EIPS", xy(900, 2300 - 950)}, {"ApiceDorso", xy(1150, 2300 - 1000)}})
            << QVariantMap{{"EspinhaIliaca", 0.95}, {"ApiceTorax", 1.0}} << QVariantMap();
    }

    // Compares two result maps, names and numbers. The numbers must be equal as doubles, without
    // tolerance: a raw height of 1,1236 m has to arrive as the very number 1.124 and not as
    // something near it. The macros leave this helper only, so the caller goes on to its next
    // comparison with the failure already recorded.
    static void compareMaps(const QVariantMap& actual, const QVariantMap& expected)
    {
        // The names come first because a missing key reads as 0 below, and an expected 0,0, such
        // as the level head of the ventral case, would then pass unmeasured. QMap keeps its keys
        // sorted, so the order in which the boxes were found does not matter.
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(actual[it.key()].toDouble() == it->toDouble(),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(it.key())
                                    .arg(actual[it.key()].toDouble(), 0, 'g', 17)
                                    .arg(it->toDouble())));
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The picture is plain white, so whatever is
    // measured can only come from the points file; its size is what the bounds of the points are
    // held to.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_picture = m_dir.filePath(QStringLiteral("foto.png"));
        QImage image(kPicture, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(m_picture));
    }

    void library_data() { addCases(); }
    // Takes a case through the steps by direct calls: read the JSON, check the points against the
    // picture, analyse. Besides the numbers it looks at what the printed output does not show,
    // namely which points each box says it came from.
    void library()
    {
        QFETCH(QString, view);
        QFETCH(QJsonObject, input);
        QFETCH(QVariantMap, values);
        QFETCH(QVariantMap, angles);
        const ViewProtocol* protocol = findProtocol(view);
        QVERIFY(protocol);
        // The object is turned into text and read back, so these cases exercise the reader of
        // points files as well as the geometry.
        const PostureInput in = readPointsJson(QJsonDocument(input).toJson());
        checkPointsInside(in.points, kPicture);
        const PostureResult result = analysePosture(*protocol, in);
        QVariantMap gotValues, gotAngles;
        for (const BoxValue& v : result.values) {
            // The results come as a list; putting them in a map gives them the form of the
            // expected values.
            gotValues.insert(v.column, v.value);
            // Kept to the box's digits, in its unit, from the points the protocol names.
            const Box* box = findBox(v.column);
            QVERIFY(box);
            // A value with no more decimals than the box keeps becomes a whole number here: with
            // three digits 1,458 gives 1458, while 1,4583 would give 1458,3 and fail. The small
            // tolerance is for the multiplication, as decimal fractions are not exact in binary.
            const double scaled = v.value * std::pow(10.0, box->digits);
            QVERIFY2(std::abs(scaled - std::round(scaled)) < 1e-6, qPrintable(v.column));
            // A box may name only points that were given, since the names are shown as the origin
            // of its value.
            for (const QString& id : v.points)
                QVERIFY(in.points.contains(id));
        }
        for (const AngleValue& a : result.angles)
            gotAngles.insert(a.id, a.degrees);
        compareMaps(gotValues, values);
        compareMaps(gotAngles, angles);
    }

    // The stored form gives back what was stored, proposals included.
    void storedFormRoundTrip()
    {
        // Starts from a points file, the way points first come in, and then goes through the
        // stored form and back.
        PostureInput in = readPointsJson(QJsonDocument(input(ventralPoints())).toJson());
        // Set after reading, because the input built here lists no doubtful points. Both names are
        // among the placed points, as the points file itself requires.
        in.doubtful = {QStringLiteral("Glabela"), QStringLiteral("EIASDireita")};
        const PostureInput back = readStoredPoints(QString::fromUtf8(storedPointsJson(in)));
        QCOMPARE(back.points, in.points);
        QCOMPARE(back.doubtful, in.doubtful);
        QCOMPARE(back.references.floor, in.references.floor);
        QCOMPARE(back.references.plumb, in.references.plumb);
        QCOMPARE(back.references.pxPerCm, in.references.pxPerCm);
        // With no proposals left the key is dropped altogether instead of being written as an
        // empty list.
        in.doubtful.clear();
        QVERIFY(!storedPointsJson(in).contains("doubtful"));
    }

    void command_data() { addCases(); }
    // The cases of library() once more, now through the program's files, options and printed JSON.
    // The printed text is searched as well as parsed: 1.4580000000000001 would parse to the same
    // double as 1.458, so only the text shows digits too many.
    void command()
    {
        QFETCH(QString, view);
        QFETCH(QJsonObject, input);
        QFETCH(QVariantMap, values);
        QFETCH(QVariantMap, angles);
        // The view is given by its key, such as "perfil-direito", the form the program accepts.
        const Run run = runPoints({QStringLiteral("--view"), view}, QJsonDocument(input).toJson());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QJsonParseError error;
        const QJsonDocument out = QJsonDocument::fromJson(run.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Both keys are there even when one is empty, as for the picture without a floor line, and
        // nothing else is. QJsonObject lists its keys sorted, so "angles" stands first.
        QCOMPARE(out.object().keys(), (QStringList{"angles", "values"}));
        compareMaps(toMap(out["values"].toObject()), values);
        compareMaps(toMap(out["angles"].toObject()), angles);
        // Plain numbers, no more digits than the box keeps.
        for (auto it = values.begin(); it != values.end(); ++it)
            QVERIFY2(QRegularExpression(QStringLiteral("\"%1\": %2[,\\s]")
                                            .arg(it.key(), QString::number(it->toDouble(), 'g', 15)))
                         .match(QString::fromUtf8(run.out))
                         .hasMatch(),
                     qPrintable(it.key()));
    }

    // One mistake per row, with everything else in order, so that the message can come only from
    // that mistake. The expected text is a part of the message: several rows stop where the rest
    // adds nothing to the check.
    void commandErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // A file without faults, for the rows where only the options are wrong.
        const QByteArray good = QJsonDocument(input(ventralPoints())).toJson();
        const QStringList ventral{"--view", "ventral"};
        QTest::newRow("no view") << QStringList() << good
                                 << "Indique --view perfil-direito, perfil-esquerdo, ventral, posterior, "
                                    "flexao-ventral ou flexao-perfil.";
        QTest::newRow("unknown view")
            << QStringList{"--view", "frontal"} << good
            << "Vista desconhecida: \"frontal\". Use perfil-direito, perfil-esquerdo, ventral";
        // findProtocol() takes the window name as well as the key, but the program accepts the key
        // alone.
        QTest::newRow("view by its window name")
            << QStringList{"--view", "Face Ventral"} << good << "Vista desconhecida";
        QTest::newRow("bad JSON") << ventral << QByteArray("{\"points\": {") << "não é um JSON válido";
        QTest::newRow("not an object") << ventral << QByteArray("[1, 2]") << "deve ser um objeto JSON";
        // An unknown key is an error and not skipped: a mistyped scale is named as it was written,
        // which helps more than being told that the scale is missing.
        QTest::newRow("unknown key") << ventral << QByteArray("{\"scale_px_per_mm\": 1}")
                                     << "Chave desconhecida no arquivo de pontos: \"scale_px_per_mm\"";
        QTest::newRow("no scale") << ventral << QByteArray("{\"points\": {}}")
                                  << "\"scale_px_per_cm\" deve ser";
        // Pixels are divided by the scale to give centimetres, so zero is refused like a missing
        // scale. The library, given a zero scale directly, marks no box.
        QTest::newRow("zero scale") << ventral << QByteArray("{\"scale_px_per_cm\": 0}")
                                    << "\"scale_px_per_cm\" deve ser";
        QTest::newRow("point not a pair")
            << ventral << QByteArray("{\"scale_px_per_cm\": 10, \"points\": {\"Glabela\": [1]}}")
            << "O ponto \"Glabela\" deve ser um par de números";
        // A name can be doubtful only if the same file places it; here there are no points at all.
        QTest::newRow("doubtful point not placed")
            << ventral << QByteArray("{\"scale_px_per_cm\": 10, \"doubtful\": [\"Glabela\"]}")
            << "\"doubtful\" deve ser uma lista dos nomes de pontos marcados";
        // The point is placed this time, so the only thing wrong is the single string where a list
        // is due.
        QTest::newRow("doubtful not a list")
            << ventral
            << QByteArray("{\"scale_px_per_cm\": 10, \"points\": {\"Glabela\": [1, 2]}, \"doubtful\": "
                          "\"Glabela\"}")
            << "\"doubtful\" deve ser uma lista";
        QTest::newRow("floor with one end")
            << ventral << QByteArray("{\"scale_px_per_cm\": 10, \"floor\": [[1, 2]]}")
            << "\"floor\" (a linha do solo) deve ter duas pontas";
        QTest::newRow("unknown point")
            << ventral << QJsonDocument(withPoint(input(ventralPoints()), "Acromio", xy(5, 5))).toJson()
            << "A vista ventral não tem o(s) ponto(s) Acromio.";
        // Tragus is a good name in the profiles. Names are checked against the view asked for and
        // not against those of all views together.
        QTest::newRow("point of another view")
            << ventral << QJsonDocument(withPoint(input(ventralPoints()), "Tragus", xy(5, 5))).toJson()
            << "não tem o(s) ponto(s) Tragus";
        // Half a pixel below the lower edge of a picture 2400 high; fractions are not rounded back
        // in.
        QTest::newRow("point outside the picture")
            << ventral
            << QJsonDocument(withPoint(input(ventralPoints()), "Glabela", xy(1000, 2400.5))).toJson()
            << "O(s) ponto(s) Glabela fica(m) fora da foto de 2000 × 2400 pixels.";
        // The other edge: a negative position is outside too.
        QTest::newRow("point at a negative x")
            << ventral << QJsonDocument(withPoint(input(ventralPoints()), "Glabela", xy(-1, 600))).toJson()
            << "fora da foto";
        // 50 px across and 2200 down, far from level: the ends of a plumb line entered as the
        // floor.
        QJsonObject vertical = input(ventralPoints());
        vertical.insert("floor", QJsonArray{xy(100, 100), xy(150, 2300)});
        QTest::newRow("floor line upright")
            << ventral << QJsonDocument(vertical).toJson() << "A linha do solo deve ser horizontal";
        // The reverse mistake, 1800 px across and only 200 down.
        QJsonObject flatPlumb = input(ventralPoints());
        flatPlumb.insert("plumb", QJsonArray{xy(100, 100), xy(1900, 300)});
        QTest::newRow("plumb line lying")
            << ventral << QJsonDocument(flatPlumb).toJson() << "A linha de prumo deve ser vertical";
        // Two equal ends give no direction, so this is told apart from a line that merely leans
        // and has a message of its own.
        QJsonObject dot = input(ventralPoints());
        dot.insert("plumb", QJsonArray{xy(1000, 100), xy(1000, 100)});
        QTest::newRow("plumb line of one point") << ventral << QJsonDocument(dot).toJson()
                                                 << "As duas pontas da linha de prumo estão no mesmo lugar.";
    }
    // A refused input ends with exit code 1, its message on standard error and nothing on standard
    // output, so that whoever reads the output never takes half a result for a whole one.
    void commandErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const Run run = runPoints(args, json);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // A file that cannot be read is named; nothing is printed on standard output.
    void commandMissingFiles()
    {
        // This name is never written to, so the points file is missing while the picture is good.
        const QString missing = m_dir.filePath(QStringLiteral("nenhum.json"));
        QProcess p;
        p.start(setupProgram(), {"points", "--view", "ventral", m_picture, missing});
        p.waitForFinished(60000);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .contains("Não foi possível ler o arquivo " + missing));

        // Now the other way round: a faultless points file, so that the missing photograph is the
        // only thing to complain of.
        const QString json = m_dir.filePath(QStringLiteral("pontos-validos.json"));
        QFile f(json);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(input(ventralPoints())).toJson());
        f.close();
        p.start(setupProgram(), {"points", "--view", "ventral", m_dir.filePath("nenhuma.jpg"), json});
        p.waitForFinished(60000);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("nenhuma.jpg"));
    }

    // The list gives every point of the view, identifier and Portuguese name, in the order asked for.
    void commandList()
    {
        // No picture and no points are passed: the list depends on the view alone.
        const Run run = runPoints({"--view", "posterior", "--list"});
        QCOMPARE(run.exitCode, 0);
        QStringList expected;
        // One line per point, identifier and name parted by a tab, in the protocol's own order.
        for (const Landmark& l : findProtocol("posterior")->landmarks)
            expected << l.id + '\t' + l.name;
        QCOMPARE(QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts), expected);
        // The expected lines come from the same table the program prints from; this first line,
        // written out, holds the table itself to something fixed.
        QVERIFY(QString::fromUtf8(run.out).startsWith("AcromioDireito\tAcrômio direito\n"));
    }

    // Points to boxes to the view's rule: the report reads what the photograph shows.
    void pointsToReport_data()
    {
        // The fragments in "reads" must stand in the report letter for letter, spaces before full
        // stops included, since that is how the rules write them.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QStringList>("reads");
        // The tilted picture is used on purpose: 1,458 and 1,2 in the text show that the tilt has
        // been taken out before the rules see the values. The difference of 1,4 cm is 50,5 − 49,1.
        QTest::newRow("ventral")
            << "ventral" << tilted(input(ventralPoints()), 3)
            << QStringList{"A Glabela está posicionada a 1,2 cm em relação ao eixo. ",
                           "O Acrômio direito está distanciado em 1,458 mt do solo e o esquerdo 1,442 mt .",
                           "A EIAS direita está distanciada em 0,953 mt do solo e a esquerda 0,951 mt . ",
                           "o lado direito apresenta 50,5 cm e o esquerdo 49,1 cm , a diferença entre o "
                           "lado direito e esquerdo é de 1,4 cm.",
                           // The right trunk is longer: the left side is the concave one.
                           "desalinhamento da Glabela, a relação das cinturas Escapular e Pélvica "
                           "apresenta concavidade à esquerda, assimetria da cintura escapular"};
        // The distances to the plumb line are not boxes of their own. They follow from the apex's
        // 9,0 cm: 10,2 − 9,0 = 1,2 for the ear, 7,5 − 9,0 = −1,5 for the tubercle, 12 − 9 = 3 for
        // the iliac crest.
        QTest::newRow("right profile")
            << "perfil-direito" << input(profilePoints())
            << QStringList{
                   "o Pavilhão Auditivo encontra-se posicionado a 10,2 cm do ápice posterior e 1,2 cm em "
                   "relação ao eixo gravitacional.",
                   "O Tubérculo Maior encontra-se distanciado 7,5 cm do ápice posterior e -1,5 cm do fio de "
                   "prumo.",
                   "Foi mensurado uma distancia de 5 cm entre o ápice da lordose lombar",
                   "A Crista Ilíaca encontra-se distanciada em 12 cm do ápice posterior e 3 cm do fio de "
                   "prumo."};
        // Both scapulae at 1125 px, so the text calls them aligned; the other measure differs,
        // 1240 − 1180 = 60 px against 815 − 760 = 55, and the text says so.
        QTest::newRow("posterior") << "posterior"
                                   << input({{"EscapulaDireita", xy(1110, 2300 - 1125)},
                                             {"EscapulaEsquerda", xy(890, 2300 - 1125)},
                                             {"BracoDireito", xy(1240, 1500)},
                                             {"CinturaDireita", xy(1180, 1500)},
                                             {"BracoEsquerdo", xy(760, 1500)},
                                             {"CinturaEsquerda", xy(815, 1500)}})
                                   << QStringList{
                                          "escapula direita encontra-se a 1,125 m em relação ao chão e a "
                                          "esquerda a 1,125 m .",
                                          "O ângulo de Tales direito apresenta 6 cm e o esquerdo 5,5 cm.",
                                          "encontram-se alinhados. Foi encontrado diferença"};
    }
    // Passes the analysed values, keyed by column, to the rule of the same view. The column names
    // are the only link between the two, so a box renamed on one side would leave its sentence
    // without a value.
    void pointsToReport()
    {
        QFETCH(QString, view);
        QFETCH(QJsonObject, input);
        QFETCH(QStringList, reads);
        const ViewProtocol* protocol = findProtocol(view);
        rules::ValuesRecord record;
        for (const BoxValue& v :
             analysePosture(*protocol, readPointsJson(QJsonDocument(input).toJson())).values)
            record.insert(v.column, v.value);
        // The rule is looked up by the window name the protocol carries, not by the key the case
        // was given. The locale decides the decimal comma the fragments expect.
        const QString report = rules::ruleForView(protocol->view)
                                   ->rule(record, QLocale(QLocale::Portuguese, QLocale::Brazil))
                                   .reportText();
        for (const QString& part : reads)
            QVERIFY2(report.contains(part), qPrintable(report));
    }

    // A profile's classification follows the picture: the ear 1,2 cm ahead of the plumb line is normal,
    // 2 cm ahead a slight anteropulsion, and the tubercle behind the line is not called normal.
    void profileClassification()
    {
        const ViewProtocol& right = *findProtocol("perfil-direito");
        // From points to classification in one step, so that the cases below differ by one point
        // and nothing else.
        const auto classify = [&right](const QJsonObject& in) {
            rules::ValuesRecord record;
            for (const BoxValue& v : analysePosture(right, readPointsJson(QJsonDocument(in).toJson())).values)
                record.insert(v.column, v.value);
            return *rules::perfilDireito(record, QLocale(QLocale::Portuguese, QLocale::Brazil))
                        .classification;
        };
        const rules::ProfileClassification normal = classify(input(profilePoints()));
        QVERIFY(normal.head.contains("dentro dos paramentos fisiológicos"));
        QVERIFY(normal.tubercle.isEmpty());
        QVERIFY(normal.lordosis.contains("dentro dos parâmetros")); // the plumb 4 cm ahead of the lordosis
        // The tragus moves from 1012 to 1020: its box becomes 11,0 cm, and less the apex's 9,0
        // that puts it 2,0 cm ahead of the plumb line.
        const rules::ProfileClassification forward =
            classify(withPoint(input(profilePoints()), "Tragus", xy(1020, 500)));
        QVERIFY(forward.head.contains("discreta anteropulsão"));
    }

    // A side swapped in the marking turns the report's sides: the values still come, with a warning.
    void swappedSides_data()
    {
        // The list of warnings is compared whole, so an empty one asserts that a correct marking
        // raises none.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QStringList>("warnings");
        const QJsonObject ventral = input(ventralPoints());
        // Turned by 3° as well: a tilted camera must not look like a swapped side.
        QTest::newRow("ventral as marked") << "ventral" << tilted(ventral, 3) << QStringList();
        // The two acromions trade places, heights included. The pair gives one warning, naming the
        // right point, and not one for each side.
        QTest::newRow("ventral, acromions swapped")
            << "ventral"
            << withPoint(withPoint(ventral, "AcromioDireito", xy(1200, 858)), "AcromioEsquerdo", xy(800, 842))
            << QStringList{
                   "O ponto Acrômio direito foi marcado do lado esquerdo do cliente: confira se os lados "
                   "não foram trocados."};
        // Seen from behind, the client's right is on the picture's right.
        QTest::newRow("posterior marked as if from the front")
            << "posterior"
            << input({{"EscapulaDireita", xy(890, 1180)}, {"EscapulaEsquerda", xy(1110, 1180)}})
            << QStringList{
                   "O ponto Ângulo inferior da escápula direita foi marcado do lado esquerdo do cliente: "
                   "confira se os lados não foram trocados."};
        QTest::newRow("right profile") << "perfil-direito" << input(profilePoints()) << QStringList();
        // The right profile's points under the left view: the tragus at 1012 lies to the right of
        // the apex at 910, which is behind it for a client who should face left.
        QTest::newRow("left profile facing the picture's right")
            << "perfil-esquerdo" << input(profilePoints())
            << QStringList{
                   "O trágus está atrás do ápice posterior: no Perfil Esquerdo o cliente deve olhar para "
                   "a esquerda da foto."};
    }
    void swappedSides()
    {
        QFETCH(QString, view);
        QFETCH(QJsonObject, input);
        QFETCH(QStringList, warnings);
        const PostureResult result =
            analysePosture(*findProtocol(view), readPointsJson(QJsonDocument(input).toJson()));
        QCOMPARE(result.warnings, warnings);
        // The warning does not hold the measurement back; the decision is left to the user.
        QVERIFY(!result.values.isEmpty());
    }

    // A protocol point or box that nothing else knows would measure nothing or the wrong box.
    void protocolsMatchTheCatalogue()
    {
        // The two tables are matched by position in the loop below, so they must be equally long
        // and in the same order.
        QCOMPARE(viewProtocols().size(), views().size());
        // Letters and digits only: identifiers serve as JSON keys and are put unescaped into the
        // pattern of helpNamesEveryPoint().
        const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
        for (int i = 0; i < views().size(); ++i) {
            const ViewProtocol& p = viewProtocols()[i];
            const View& v = views()[i];
            QCOMPARE(p.view, v.name);
            // The addresses are compared, so a lookup by window name or by key must return the
            // table's own entry; two views sharing a key would fail here.
            QCOMPARE(findProtocol(p.view), &p);
            QCOMPARE(findProtocol(p.key), &p);
            QStringList boxes, formulas;
            for (const Box& b : v.boxes)
                boxes << b.column;
            for (const BoxFormula& f : p.boxes) {
                formulas << f.column;
                // A formula may leave a slot empty; a name that is filled in has to be a point of
                // this same view.
                for (const QString& id : {f.point, f.from})
                    QVERIFY2(id.isEmpty() || p.landmark(id), qPrintable(f.column + ": " + id));
            }
            // The same columns in the same order, so no box of the view is without a formula and
            // no formula is without a box.
            QCOMPARE(formulas, boxes);
            QSet<QString> ids;
            for (const Landmark& l : p.landmarks) {
                QVERIFY2(plain.match(l.id).hasMatch(), qPrintable(l.id));
                QVERIFY2(!ids.contains(l.id), qPrintable(l.id));
                ids << l.id;
                // The hint repeats the name, then a colon and a space, and must go on for at least
                // four characters more: a bare name would be no instruction.
                QVERIFY(l.hint.startsWith(l.name + ": ") && l.hint.size() > l.name.size() + 5);
                // The side is stored apart from the identifier, and the warning about swapped
                // sides needs it. The ending, masculine or feminine, must agree with it; a point
                // such as Tragus has none.
                const bool right = l.id.endsWith("Direito") || l.id.endsWith("Direita");
                const bool left = l.id.endsWith("Esquerdo") || l.id.endsWith("Esquerda");
                QCOMPARE(l.side, right ? Side::Right : left ? Side::Left : Side::None);
            }
            QSet<QString> angleIds;
            for (const AngleFormula& a : p.angles) {
                QVERIFY2(plain.match(a.id).hasMatch() && !angleIds.contains(a.id), qPrintable(a.id));
                angleIds << a.id;
                QVERIFY(!a.name.isEmpty());
                // An angle has up to four points; the slots it does not use are empty.
                for (const QString& id : {a.a, a.b, a.c, a.d})
                    QVERIFY2(id.isEmpty() || p.landmark(id), qPrintable(a.id + ": " + id));
            }
        }
        QVERIFY(!findProtocol("Frontal"));
    }

    // The help page tells the clinician every point by its identifier.
    void helpNamesEveryPoint()
    {
        QFile page(QStringLiteral(APRUMETA_SOURCE_DIR "/assets/help/topico-660.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        // The word boundaries matter: "Trocanter" found inside "TrocanterDireito" does not count,
        // so the profile's point must be named on its own.
        for (const ViewProtocol& p : viewProtocols())
            for (const Landmark& l : p.landmarks)
                QVERIFY2(text.contains(QRegularExpression("\\b" + l.id + "\\b")),
                         qPrintable(p.key + ": " + l.id));
    }

    // "before" and "after" are two measurements of one thing, in the unit of its box; "within"
    // says that their difference may be mere error of measurement. Most rows come in pairs that
    // close in on a limit from both sides.
    void measurementError_data()
    {
        QTest::addColumn<QString>("measure");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("within");
        // Heights are in metres: 0,004 is within the error and 0,006, in the next row, is not.
        QTest::newRow("height, 4 mm") << "AcromioDireito" << 1.458 << 1.462 << true;
        QTest::newRow("height, 6 mm") << "AcromioDireito" << 1.458 << 1.464 << false;
        QTest::newRow("height difference, 5 mm") << "DiferencaAcromio" << 0.016 << 0.011 << true;
        QTest::newRow("distance, 0,5 cm") << "Glabela" << 1.2 << 0.7 << true;
        // A change of 0,59 cm counts as a change while 0,5 does not: reaching the limit is already
        // outside it.
        QTest::newRow("distance, exactly the error") << "PavilhaoAuditivo_E" << 1.0 << 1.59 << false;
        // This column is judged in centimetres in spite of its name. As an angle, a change of 1,00
        // would be within the error, as 2,6° is two rows' worth of evidence below.
        QTest::newRow("distance, 1 cm") << "AnguloTale" << 5.64 << 4.64 << false;
        QTest::newRow("angle, 2,6°") << "AnguloCraniovertebral" << 39.8 << 42.4 << true;
        QTest::newRow("angle, 2,7°") << "AnguloCraniovertebral" << 39.8 << 42.5 << false;
        // Signed values: from −1,2 to 1,2 is a change of 2,4°, still under the limit for angles.
        QTest::newRow("angle, across zero") << "AlinhamentoHorizontalAcromios" << -1.2 << 1.2 << true;
    }
    void measurementError()
    {
        QFETCH(QString, measure);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(bool, within);
        // Checked both ways round, since it must not matter which of the two measurements came
        // first.
        QCOMPARE(withinMeasurementError(before, after, defaultMeasurementError(measure)), within);
        QCOMPARE(withinMeasurementError(after, before, defaultMeasurementError(measure)), within);
    }

    // The kind is worked out from the column's name alone and chooses the default error. The key
    // puts the column behind a common prefix, so an error can be kept for each measure by itself.
    void measureKinds()
    {
        QCOMPARE(measureKind("AcromioDireito"), MeasureKind::Height);
        QCOMPARE(measureKind("Diferenca_Escapula"), MeasureKind::Distance);
        QCOMPARE(measureKind("AnguloQDireito"), MeasureKind::Angle);
        QCOMPARE(measurementErrorKey("Glabela"), QStringLiteral("ErroDeMedida/Glabela"));
    }
};

QTEST_MAIN(TestPostureGeometry)
#include "tst_posturegeometry.moc"
