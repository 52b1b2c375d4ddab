#include "platform/imageview/HitTest.h"

#include <QtTest>

namespace {

VectorObject object(ObjectKind kind, QPointF a, QPointF b, QPointF c = {})
{
    VectorObject o;
    o.kind = kind;
    o.points = {a, b, c};
    return o;
}

// Objects in image pixels; shown at 200 % with the image's origin at (10, 20) of the view.
ObjectList scene()
{
    ObjectList list;
    VectorObject filled = object(ObjectKind::Box, {0, 0}, {50, 50});
    filled.style.fillStyle = FillStyle::Solid;
    list << filled; // 0
    VectorObject thick = object(ObjectKind::Line, {0, 100}, {100, 100});
    thick.style.lineWidth = 4;
    list << thick;                                                       // 1
    list << object(ObjectKind::Angle, {400, 0}, {400, 100}, {500, 100}); // 2
    list << object(ObjectKind::Box, {200, 0}, {300, 100});               // 3
    VectorObject hidden = object(ObjectKind::Line, {0, 0}, {50, 50});
    hidden.style.visible = false;
    list << hidden; // 4
    VectorObject fixed = object(ObjectKind::Line, {0, 60}, {50, 60});
    fixed.style.selectable = false;
    list << fixed;                                         // 5
    list << object(ObjectKind::Line, {300, 0}, {350, 50}); // 6
    return list;
}

const hittest::ViewMapping kMapping{200.0, QPointF(10, 20)};

// Two points 3 image pixels apart (6 on the screen), a floor and a plumb line; same mapping.
PointLayer pointScene()
{
    PointLayer layer;
    layer.points.insert("PatelaDireita", {100, 100});
    layer.points.insert("TuberosidadeTibialDireita", {103, 100});
    layer.floor = QLineF(0, 500, 400, 500);
    layer.plumb = QLineF(200, 0, 200, 480);
    return layer;
}

} // namespace

class TestHitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tolerance is 5 screen pixels plus half the drawn line width; filled boxes are hit inside,
    // clear ones only near their edges; hidden and unselectable objects let the point through.
    void objectAt_data()
    {
        QTest::addColumn<QPointF>("point"); // view
        QTest::addColumn<int>("expected");
        QTest::newRow("inside a filled box, under a hidden line") << QPointF(60, 70) << 0;
        QTest::newRow("thick line, at its reach") << QPointF(110, 229) << 1;
        QTest::newRow("thick line, just past it") << QPointF(110, 229.5) << -1;
        QTest::newRow("angle arm") << QPointF(900, 224) << 2;
        QTest::newRow("between the angle's arms") << QPointF(900, 120) << -1;
        QTest::newRow("clear box edge") << QPointF(415.5, 120) << 3;
        QTest::newRow("inside a clear box") << QPointF(510, 120) << -1;
        QTest::newRow("unselectable line") << QPointF(60, 140) << -1;
        QTest::newRow("topmost of two") << QPointF(610, 20) << 6;
    }

    void objectAt()
    {
        QFETCH(QPointF, point);
        QFETCH(int, expected);
        QCOMPARE(hittest::objectAt(scene(), kMapping, point), expected);
    }

    // Grips are found only on selected, visible objects, topmost first, 7 screen pixels each way.
    void gripAt_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QPointF>("point"); // view
        QTest::addColumn<int>("object");
        QTest::addColumn<int>("grip");
        QTest::newRow("box corner, clockwise from the first") << QList<int>{3} << QPointF(610, 220) << 3 << 2;
        QTest::newRow("box's second grip") << QList<int>{3} << QPointF(617, 13) << 3 << 1;
        QTest::newRow("past the reach") << QList<int>{3} << QPointF(617.5, 20) << -1 << -1;
        QTest::newRow("not selected") << QList<int>{} << QPointF(610, 20) << -1 << -1;
        QTest::newRow("topmost of two") << QList<int>{3, 6} << QPointF(610, 20) << 6 << 0;
        QTest::newRow("topmost, listed first") << QList<int>{6, 3} << QPointF(610, 20) << 6 << 0;
        QTest::newRow("hidden one skipped") << QList<int>{0, 4} << QPointF(110, 120) << 0 << 2;
        QTest::newRow("angle's last point") << QList<int>{2} << QPointF(1010, 220) << 2 << 2;
        QTest::newRow("index past the list") << QList<int>{9} << QPointF(610, 20) << -1 << -1;
    }

    void gripAt()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QPointF, point);
        QFETCH(int, object);
        QFETCH(int, grip);
        const hittest::GripHit hit = hittest::gripAt(scene(), selected, kMapping, point);
        QCOMPARE(hit.object, object);
        QCOMPARE(hit.grip, grip);
    }

    // A point is found within the grip reach, the nearest of several; references by their ends
    // first, then along the drawn line within the line tolerance.
    void pointsAndReferences_data()
    {
        QTest::addColumn<QPointF>("point"); // view
        QTest::addColumn<QString>("landmark");
        QTest::addColumn<int>("reference"); // -1 none, else Reference
        QTest::addColumn<int>("end");
        QTest::newRow("nearer of two close points")
            << QPointF(214, 220) << "TuberosidadeTibialDireita" << -1 << -1;
        QTest::newRow("point at the reach") << QPointF(210, 227) << "PatelaDireita" << -1 << -1;
        QTest::newRow("point past the reach") << QPointF(210, 227.5) << "" << -1 << -1;
        QTest::newRow("floor's first end") << QPointF(12, 1022) << "" << int(Reference::Floor) << 0;
        QTest::newRow("along the floor") << QPointF(400, 1025) << "" << int(Reference::Floor) << -1;
        QTest::newRow("past the floor's tolerance") << QPointF(400, 1025.5) << "" << -1 << -1;
        QTest::newRow("plumb's second end") << QPointF(415, 984) << "" << int(Reference::Plumb) << 1;
        QTest::newRow("an end before its own line") << QPointF(14, 1020) << "" << int(Reference::Floor) << 0;
        QTest::newRow("beyond the drawn plumb line") << QPointF(410, 1000) << "" << -1 << -1;
    }

    void pointsAndReferences()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, landmark);
        QFETCH(int, reference);
        QFETCH(int, end);
        QCOMPARE(hittest::pointAt(pointScene(), kMapping, point), landmark);
        const hittest::ReferenceHit hit = hittest::referenceAt(pointScene(), kMapping, point);
        QCOMPARE(hit.reference ? int(*hit.reference) : -1, reference);
        QCOMPARE(hit.end, end);
    }
};

QTEST_GUILESS_MAIN(TestHitTest)
#include "tst_hittest.moc"
