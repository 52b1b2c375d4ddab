// Which boxes hold what their points give: the "Pontos" marker, worked out from the stored values alone.
#include "exam/LandmarkProtocol.h"
#include "exam/PointBoxes.h"

#include <QtTest>

using namespace exam;

namespace {

// 1 px = 1 mm; the floor at y = 2300, the plumb line at x = 1000. Right acromion 1,458 m high, right
// iliac spine 0,953 m (so the girdle relation is 50,5 cm), glabela 12 mm from the plumb line.
PostureInput ventral(double pxPerCm = 10)
{
    PostureInput in;
    in.references.pxPerCm = pxPerCm;
    in.references.floor = QLineF(100, 2300, 1900, 2300);
    in.references.plumb = QLineF(1000, 200, 1000, 2290);
    in.points = {{QStringLiteral("AcromioDireito"), QPointF(800, 2300 - 1458)},
                 {QStringLiteral("EIASDireita"), QPointF(880, 2300 - 953)},
                 {QStringLiteral("Glabela"), QPointF(1012, 620)}};
    return in;
}

} // namespace

Q_DECLARE_METATYPE(exam::PostureInput)

class TestPointBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marker_data()
    {
        QTest::addColumn<PostureInput>("input");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("points"); // empty: no marker

        const QStringList acromion{"AcromioDireito"};
        QTest::newRow("height as its point gives it")
            << ventral() << "AcromioDireito" << QVariant(1.458) << acromion;
        QTest::newRow("a hair off, the same to the millimetre")
            << ventral() << "AcromioDireito" << QVariant(1.4580000001) << acromion;
        QTest::newRow("typed over by hand")
            << ventral() << "AcromioDireito" << QVariant(1.46) << QStringList();
        QTest::newRow("a millimetre typed over")
            << ventral() << "AcromioDireito" << QVariant(1.457) << QStringList();
        QTest::newRow("empty box") << ventral() << "AcromioDireito" << QVariant() << QStringList();
        QTest::newRow("distance to the plumb line")
            << ventral() << "Glabela" << QVariant(1.2) << QStringList{"Glabela"};
        QTest::newRow("from two points, both named") << ventral() << "CinturaEscapular" << QVariant(50.5)
                                                     << QStringList{"AcromioDireito", "EIASDireita"};
        QTest::newRow("its point not marked")
            << ventral() << "AcromioEsquerdo" << QVariant(1.458) << QStringList();
        PostureInput noFloor = ventral();
        noFloor.references.floor.reset();
        QTest::newRow("no floor line for a height")
            << noFloor << "AcromioDireito" << QVariant(1.458) << QStringList();
        QTest::newRow("the photograph has no scale")
            << ventral(0) << "AcromioDireito" << QVariant(1.458) << QStringList();
        QTest::newRow("another scale gives another value")
            << ventral(20) << "AcromioDireito" << QVariant(1.458) << QStringList();
    }
    void marker()
    {
        QFETCH(PostureInput, input);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, points);
        const QHash<QString, QStringList> marked =
            boxesFromPoints(*findProtocol(QStringLiteral("Face Ventral")), input, {{column, stored}});
        QCOMPARE(marked.value(column), points);
        // Only boxes whose value is given are ever marked.
        QVERIFY(marked.size() <= 1);
    }
};

QTEST_GUILESS_MAIN(TestPointBoxes)
#include "tst_pointboxes.moc"
