// The postural angles of a whole exam: each view measured from its own points, a view refused on its
// own, the text of an angle and the angle columns of the value tables.
#include "exam/ExamAngles.h"
#include "tools/demo/PosturePhotograph.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace exam;

class TestExamAngles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every view of the six in the exam's order, each with the angles of its own points.
    void eachViewFromItsPoints()
    {
        ExamPostures postures;
        demo::Posture tilted;
        tilted.rightShoulderDrop = 2.0;
        for (const char* view : {"Face Ventral", "Perfil Direito", "Flexão A. Ventral"})
            postures.insert(QString::fromUtf8(view),
                            demo::renderPosturePhotograph(QString::fromUtf8(view), tilted).truth);
        const QList<ViewAngles> angles = examAngles(postures);
        QCOMPARE(angles.size(), viewProtocols().size());
        for (qsizetype i = 0; i < angles.size(); ++i) {
            const ViewProtocol& protocol = viewProtocols()[i];
            QCOMPARE(angles[i].view, protocol.view);
            const QList<AngleValue> expected = postures.contains(protocol.view)
                                                   ? analysePosture(protocol, postures[protocol.view]).angles
                                                   : QList<AngleValue>{};
            QCOMPARE(angles[i].angles.size(), expected.size());
            for (qsizetype a = 0; a < expected.size(); ++a) {
                QCOMPARE(angles[i].angles[a].id, expected[a].id);
                QCOMPARE(angles[i].angles[a].degrees, expected[a].degrees);
            }
        }
        // The right acromion 2 cm lower: the acromions' line falls to the client's right.
        const std::optional<double> shoulders =
            angleOf(angles, QStringLiteral("Face Ventral"), QStringLiteral("AlinhamentoHorizontalAcromios"));
        QVERIFY(shoulders);
        QVERIFY(*shoulders < -0.5);
        QVERIFY(!angleOf(angles, QStringLiteral("Face Posterior"),
                         QStringLiteral("AlinhamentoHorizontalAcromios")));
        QVERIFY(angleOf(angles, QStringLiteral("Perfil Direito"), QStringLiteral("AnguloCraniovertebral")));
    }

    // Points the geometry refuses leave that view without angles and say why; the others are measured.
    void refusedViewAlone()
    {
        ExamPostures postures;
        postures.insert(QStringLiteral("Face Ventral"),
                        demo::renderPosturePhotograph(QStringLiteral("Face Ventral"), {}).truth);
        PostureInput bad = demo::renderPosturePhotograph(QStringLiteral("Face Posterior"), {}).truth;
        bad.references.pxPerCm = 0;
        postures.insert(QStringLiteral("Face Posterior"), bad);
        const QList<ViewAngles> angles = examAngles(postures);
        for (const ViewAngles& v : angles) {
            if (v.view == QLatin1String("Face Posterior")) {
                QVERIFY(v.angles.isEmpty());
                QCOMPARE(v.problems.size(), 1);
                QVERIFY(v.problems[0].contains(QStringLiteral("escala")));
            }
            if (v.view == QLatin1String("Face Ventral")) QVERIFY(!v.angles.isEmpty());
        }
    }

    void angleText_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("text");
        QTest::newRow("tenth") << 2.3 << "2,3°";
        QTest::newRow("whole keeps its tenth") << 2.0 << "2,0°";
        QTest::newRow("negative") << -12.4 << "-12,4°";
        QTest::newRow("negative zero") << -0.0 << "0,0°";
        QTest::newRow("rounds to zero") << -0.04 << "0,0°";
        QTest::newRow("rounded") << 52.96 << "53,0°";
    }
    void angleText()
    {
        QFETCH(double, degrees);
        QFETCH(QString, text);
        // Whatever the locale in force.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(exam::angleText(degrees), text);
    }

    // Columns for statistics tools: one per view and angle, names a spreadsheet or R takes as they are.
    void angleColumnsAreNames()
    {
        const QList<AngleColumn>& columns = angleColumns();
        qsizetype angles = 0;
        for (const ViewProtocol& p : viewProtocols())
            angles += p.angles.size();
        QCOMPARE(columns.size(), angles);
        QSet<QString> seen;
        static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
        for (const AngleColumn& c : columns) {
            QVERIFY2(name.match(c.column).hasMatch(), qPrintable(c.column));
            QVERIFY2(!seen.contains(c.column), qPrintable(c.column));
            seen.insert(c.column);
        }
        QVERIFY(seen.contains(QStringLiteral("AlinhamentoHorizontalAcromios_ventral")));
        QVERIFY(seen.contains(QStringLiteral("AlinhamentoHorizontalAcromios_posterior")));
        QVERIFY(seen.contains(QStringLiteral("AnguloCraniovertebral_perfil_esquerdo")));
    }
};

QTEST_MAIN(TestExamAngles)
#include "tst_examangles.moc"
