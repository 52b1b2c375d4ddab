// The exam session on each engine: an exam is created whole or not at all, and importing,
// measuring, evaluating and stamping reach the store as the workspace would leave them.
#include "core/AppError.h"
#include "data/ClientErasure.h"
#include "data/DataStore.h"
#include "exam/ExamSession.h"
#include "platform/imageview/PhotoBlob.h"
#include "tests/exam/ExamChecks.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QVariantMap row(Database& db, const QString& table, const QString& where, const QVariant& key)
{
    Query q(db);
    q.setSql({QStringLiteral("Select * From %1 where %2 = :k").arg(table, where)});
    q.setParam(QStringLiteral("k"), key.toString());
    q.open();
    QVariantMap out;
    if (q.isEmpty()) return out;
    for (const auto& f : q.fields())
        out.insert(f->name(), f->value());
    return out;
}

const QString kVentral = QStringLiteral("Face Ventral");

// 1 px = 1 mm; the floor at y = 2300, the plumb line at x = 1000: acromions 1,458 m and 1,442 m high,
// glabela 12 mm from the plumb line. No iliac spines: their boxes are not measured.
exam::PostureInput ventralPoints()
{
    exam::PostureInput in;
    in.references.pxPerCm = 10;
    in.references.floor = QLineF(100.25, 2300, 1900, 2300.5);
    in.references.plumb = QLineF(1000, 200, 1000, 2290);
    in.points = {{QStringLiteral("AcromioDireito"), QPointF(800, 2300 - 1458)},
                 {QStringLiteral("AcromioEsquerdo"), QPointF(1200.125, 2300 - 1442)},
                 {QStringLiteral("Glabela"), QPointF(1012, 620)}};
    return in;
}

int rowCount(Database& db, const QString& table)
{
    auto rows = db.select(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    rows->next();
    return rows->value(0).toInt();
}

} // namespace

Q_DECLARE_METATYPE(exam::PostureInput)

class TestExamSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<Database> m_db;
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase_data() { TestStore::addEngineColumn(); }
    void init()
    {
        SKIP_UNAVAILABLE_ENGINE(TestStore::currentEngine());
        m_store = std::make_unique<TestStore>();
        m_db = m_store->open();
    }
    void cleanup()
    {
        m_db.reset();
        m_store.reset();
    }

    // The exam's rows, the photograph records' first settings and the client's age on the exam's day.
    void createExam_data()
    {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QVariant>("age");
        QTest::addColumn<bool>("ageProblem");
        QTest::newRow("the day before the birthday")
            << "10/03/1980" << QDate(2026, 3, 9) << QVariant(45) << false;
        QTest::newRow("on the birthday") << "10/03/1980" << QDate(2026, 3, 10) << QVariant(46) << false;
        QTest::newRow("no birth date keeps the age") << "" << QDate(2026, 3, 10) << QVariant(33) << false;
        QTest::newRow("a date that does not exist")
            << "31/02/1990" << QDate(2026, 3, 10) << QVariant(33) << true;
    }
    void createExam()
    {
        QFETCH(QString, birth);
        QFETCH(QDate, day);
        QFETCH(QVariant, age);
        QFETCH(bool, ageProblem);
        const int client = addClient(*m_db, QStringLiteral("ANA SOUZA"), birth, 33);
        const exam::NewExam created = exam::ExamSession(*m_db).createExam(client, day);
        QVERIFY(created.number > 0);
        QCOMPARE(created.ageProblem.has_value(), ageProblem);

        int exams = 0;
        const QString problem = wholeExamsProblem(*m_db, &exams);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(exams, 1);
        const QVariantMap control =
            row(*m_db, QStringLiteral("ControleAvaliacao"), QStringLiteral("Controle"), created.number);
        QCOMPARE(control.value(QStringLiteral("CodCliente")).toInt(), client);
        QCOMPARE(control.value(QStringLiteral("Data")).toDate(), day);
        QCOMPARE(control.value(QStringLiteral("CodAvaliacao")).toInt(), 1);
        const QVariantMap photo =
            row(*m_db, QStringLiteral("Images"), QStringLiteral("Controle"), created.number);
        QCOMPARE(photo.value(QStringLiteral("Nome")).toString(), QStringLiteral("ANA SOUZA"));
        QCOMPARE(photo.value(QStringLiteral("Zoom")).toString(), QStringLiteral("100"));
        QCOMPARE(photo.value(QStringLiteral("Escala")).toString(), QStringLiteral("1"));
        QCOMPARE(photo.value(QStringLiteral("Precisao")).toString(), QStringLiteral("15"));
        QCOMPARE(photo.value(QStringLiteral("Data")).toDate(), day);
        QCOMPARE(row(*m_db, QStringLiteral("Clientes"), QStringLiteral("Codigo"), client)
                     .value(QStringLiteral("Idade"))
                     .toInt(),
                 age.toInt());
    }

    // Nothing of an exam is left when it cannot be made whole: the client is missing, or another
    // workstation edits the client's record when the age is to be written.
    void createExamAllOrNothing()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, exam::ExamSession(*m_db).createExam(4242));

        const int client = addClient(*m_db, QStringLiteral("ANA SOUZA"), QStringLiteral("10/03/1980"));
        auto other = openDataStore(m_store->alias);
        Table editing(*other, QStringLiteral("Clientes.db"));
        editing.open();
        QVERIFY(editing.locate(QStringLiteral("Codigo"), client));
        editing.edit();
        QVERIFY_THROWS_EXCEPTION(AppError, exam::ExamSession(*m_db).createExam(client));
        for (const QString table : {"ControleAvaliacao.db", "IMAGES.DB", "FaceVentral.db"})
            QCOMPARE(rowCount(*m_db, table), 0);
        editing.cancel();
        // The numbers of a rolled-back exam may be given again: nothing refers to them.
        QVERIFY(exam::ExamSession(*m_db).createExam(client).number > 0);
        QVERIFY(wholeExamsProblem(*m_db).isEmpty());
    }

    void importPhoto()
    {
        exam::ExamSession session(*m_db);
        const int number = session.createExam(addClient(*m_db, QStringLiteral("ANA SOUZA"))).number;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = m_files.filePath(QStringLiteral("ventral.png"));
        QVERIFY(picture.save(file));
        session.importPhoto(number, QStringLiteral("Face Ventral"), file, 85);

        Query photos(*m_db);
        photos.setSql({QStringLiteral("Select * From Images where Controle = :c")});
        photos.setParam(QStringLiteral("c"), QString::number(number));
        photos.open();
        for (int r = 0; r < photos.recordCount(); ++r) {
            photos.setRecNo(r);
            const QByteArray blob = photos.fieldByName(QStringLiteral("Photo")).asBytes();
            if (photos.fieldByName(QStringLiteral("Name")).asString() != QLatin1String("Face Ventral")) {
                QVERIFY(blob.isEmpty());
                continue;
            }
            const PhotoBlobRead read = decodePhotoBlob(blob);
            QVERIFY(read.problem.isEmpty());
            QCOMPARE(read.photo.image.size(), picture.size());
            QCOMPARE(read.photo.jpegQuality, 85);
            QCOMPARE(photos.fieldByName(QStringLiteral("Zoom")).asString(), QStringLiteral("Fit"));
        }

        // A file that is no picture, or a view that is none of the six, changes nothing.
        QFile notAPicture(m_files.filePath(QStringLiteral("notes.jpg")));
        QVERIFY(notAPicture.open(QIODevice::WriteOnly));
        notAPicture.write("not a picture");
        notAPicture.close();
        QVERIFY_THROWS_EXCEPTION(
            AppError, session.importPhoto(number, QStringLiteral("Perfil Direito"), notAPicture.fileName()));
        QVERIFY_THROWS_EXCEPTION(AppError, session.importPhoto(number, QStringLiteral("Lateral"), file));
        QVERIFY(storedPhotoViews(number) == QStringList{QStringLiteral("Face Ventral")});
    }

    // A measurement reaches its box in the box's unit, and the view's rule then reads it right.
    void measureEvaluateStamp()
    {
        exam::ExamSession session(*m_db);
        const int number = session.createExam(addClient(*m_db, QStringLiteral("ANA SOUZA"))).number;
        using exam::MeasuredUnit;
        QCOMPARE(session.storeMeasurement(number, QStringLiteral("AcromioDireito"),
                                          {145.75, MeasuredUnit::Centimetres, 2}),
                 1.458);
        QCOMPARE(session.storeMeasurement(number, QStringLiteral("AcromioEsquerdo"),
                                          {1452.0, MeasuredUnit::Millimetres, 0}),
                 1.452);
        QVERIFY_THROWS_EXCEPTION(AppError, session.storeMeasurement(number, QStringLiteral("Glabela"),
                                                                    {12.5, MeasuredUnit::Degrees, 1}));
        QVERIFY_THROWS_EXCEPTION(AppError, session.storeMeasurement(number, QStringLiteral("Nome"),
                                                                    {1, MeasuredUnit::Centimetres, 0}));
        const auto stored = [&] {
            return row(*m_db, QStringLiteral("FaceVentral"), QStringLiteral("Controle"), number);
        };
        QCOMPARE(stored().value(QStringLiteral("AcromioDireito")).toDouble(), 1.458);
        QVERIFY(stored().value(QStringLiteral("Glabela")).isNull());

        // Without the glabela the rule stops, and nothing of it is written.
        QVERIFY_THROWS_EXCEPTION(AppError, session.evaluate(number, QStringLiteral("Face Ventral"),
                                                            QLocale(QLocale::Portuguese, QLocale::Brazil)));
        QVERIFY(stored().value(QStringLiteral("ResultadoVentral")).toString().isEmpty());

        session.storeMeasurement(number, QStringLiteral("Glabela"), {0.5, MeasuredUnit::Centimetres, 1});
        const rules::RuleResult result = session.evaluate(number, QStringLiteral("Face Ventral"),
                                                          QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QString report = stored().value(QStringLiteral("ResultadoVentral")).toString();
        QCOMPARE(report, result.reportText());
        QVERIFY2(report.contains(QStringLiteral(
                     "O Acrômio direito está distanciado em 1,458 mt do solo e o esquerdo 1,452 mt")),
                 qPrintable(report));
        QCOMPARE(stored().value(QStringLiteral("DiferencaAcromio")).toDouble(), 0.006);

        session.stamp(number, QStringLiteral("DRA. LÚCIA"));
        QCOMPARE(stored().value(QStringLiteral("Avaliador")).toString(), QStringLiteral("DRA. LÚCIA"));
    }

    // Points stored with the photograph come back as they were given; their boxes reach the values
    // record, the others keep theirs, and the photograph is not touched.
    void storePosture()
    {
        exam::ExamSession session(*m_db);
        const int number = session.createExam(addClient(*m_db, QStringLiteral("ANA SOUZA"))).number;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        session.importPhoto(number, kVentral, photoFromImage(picture));
        const QByteArray photo = storedPhoto(number);
        session.storeMeasurement(number, QStringLiteral("CristaIliacaDireita"),
                                 {95.3, exam::MeasuredUnit::Centimetres, 1});

        const exam::PostureInput given = ventralPoints();
        const exam::PostureResult result = session.storePosture(number, kVentral, given);
        QCOMPARE(result.values.size(), 3); // both acromions and the glabela

        const exam::PostureInput back = session.posture(number, kVentral);
        QCOMPARE(back.points, given.points);
        QCOMPARE(back.references.floor, given.references.floor);
        QCOMPARE(back.references.plumb, given.references.plumb);
        QCOMPARE(back.references.pxPerCm, given.references.pxPerCm);
        QVERIFY(session.posture(number, QStringLiteral("Face Posterior")).points.isEmpty());

        const QVariantMap values =
            row(*m_db, QStringLiteral("FaceVentral"), QStringLiteral("Controle"), number);
        QCOMPARE(values.value(QStringLiteral("AcromioDireito")).toDouble(), 1.458);
        QCOMPARE(values.value(QStringLiteral("AcromioEsquerdo")).toDouble(), 1.442);
        QCOMPARE(values.value(QStringLiteral("Glabela")).toDouble(), 1.2);
        QCOMPARE(values.value(QStringLiteral("CristaIliacaDireita")).toDouble(), 0.953);
        QVERIFY(values.value(QStringLiteral("CristaIliacaEsquerda")).isNull());
        QCOMPARE(storedPhoto(number), photo);

        // The marker: boxes holding their points' value, until a value is typed over one of them.
        auto marked = session.boxesFromPoints(number, kVentral);
        QCOMPARE(marked.value(QStringLiteral("AcromioDireito")),
                 QStringList{QStringLiteral("AcromioDireito")});
        QVERIFY(marked.contains(QStringLiteral("Glabela")));
        QVERIFY(!marked.contains(QStringLiteral("CristaIliacaDireita")));
        session.storeMeasurement(number, QStringLiteral("AcromioDireito"),
                                 {146, exam::MeasuredUnit::Centimetres, 0});
        marked = session.boxesFromPoints(number, kVentral);
        QVERIFY(!marked.contains(QStringLiteral("AcromioDireito")));
        QVERIFY(marked.contains(QStringLiteral("AcromioEsquerdo")));

        // Stored again without points: none come back, the boxes keep their values.
        session.storePosture(number, kVentral, {{{}, {}, 10}, {}, {}});
        QVERIFY(session.posture(number, kVentral).points.isEmpty());
        QCOMPARE(row(*m_db, QStringLiteral("FaceVentral"), QStringLiteral("Controle"), number)
                     .value(QStringLiteral("AcromioEsquerdo"))
                     .toDouble(),
                 1.442);
    }

    // Input the view does not know is refused before anything is written.
    void storePostureRefused_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<exam::PostureInput>("input");
        exam::PostureInput unknownPoint = ventralPoints();
        unknownPoint.points.insert(QStringLiteral("C7"), QPointF(1000, 500));
        exam::PostureInput noScale = ventralPoints();
        noScale.references.pxPerCm = 0;
        exam::PostureInput uprightFloor = ventralPoints();
        uprightFloor.references.floor = QLineF(500, 100, 520, 2000);
        QTest::newRow("a point of another view") << kVentral << unknownPoint;
        QTest::newRow("no scale") << kVentral << noScale;
        QTest::newRow("a floor line standing upright") << kVentral << uprightFloor;
        QTest::newRow("not a view") << QStringLiteral("Lateral") << ventralPoints();
    }
    void storePostureRefused()
    {
        QFETCH(QString, view);
        QFETCH(exam::PostureInput, input);
        exam::ExamSession session(*m_db);
        const int number = session.createExam(addClient(*m_db, QStringLiteral("ANA SOUZA"))).number;
        session.storePosture(number, kVentral,
                             {{{}, {}, 10}, {{QStringLiteral("Glabela"), QPointF(1050, 600)}}, {}});
        QVERIFY_THROWS_EXCEPTION(AppError, session.storePosture(number, view, input));
        QCOMPARE(session.posture(number, kVentral).points.keys(), QStringList{QStringLiteral("Glabela")});
        const QVariantMap values =
            row(*m_db, QStringLiteral("FaceVentral"), QStringLiteral("Controle"), number);
        QVERIFY(values.value(QStringLiteral("AcromioDireito")).isNull());
        QVERIFY(values.value(QStringLiteral("Glabela")).isNull()); // no plumb line: not measured
    }

    // On a record a window holds: typed values are saved with the boxes and editing goes on; when the
    // points cannot be stored, the record keeps what was typed and nothing is saved.
    void storePostureIntoRecord()
    {
        exam::ExamSession session(*m_db);
        const int number = session.createExam(addClient(*m_db, QStringLiteral("ANA SOUZA"))).number;
        Query values(*m_db);
        values.setSql({QStringLiteral("Select * From FaceVentral where Controle = :c")});
        values.setParam(QStringLiteral("c"), QString::number(number));
        values.open();
        values.edit();
        values.fieldByName(QStringLiteral("Observ_Ventral")).setValue(QStringLiteral("ombro doloroso"));
        values.fieldByName(QStringLiteral("AcromioDireito")).setValue(1.5);
        exam::storePostureIntoRecord(values, kVentral, ventralPoints());
        QVERIFY(values.isEditing());
        QCOMPARE(values.fieldByName(QStringLiteral("AcromioDireito")).value().toDouble(), 1.458);
        QVariantMap stored = row(*m_db, QStringLiteral("FaceVentral"), QStringLiteral("Controle"), number);
        QCOMPARE(stored.value(QStringLiteral("Observ_Ventral")).toString(), QStringLiteral("ombro doloroso"));
        QCOMPARE(stored.value(QStringLiteral("AcromioDireito")).toDouble(), 1.458);
        QCOMPARE(session.posture(number, kVentral).points, ventralPoints().points);

        // The marker follows what is typed, saved or not.
        values.fieldByName(QStringLiteral("AcromioEsquerdo")).setValue(1.45);
        const auto marked = exam::boxesFromPoints(values, kVentral, ventralPoints());
        QVERIFY(marked.contains(QStringLiteral("AcromioDireito")));
        QVERIFY(!marked.contains(QStringLiteral("AcromioEsquerdo")));

        m_db->run(QStringLiteral("DELETE FROM \"IMAGES.DB\" WHERE Controle = :c AND Name = :v"),
                  {{QStringLiteral(":c"), number}, {QStringLiteral(":v"), kVentral}});
        values.fieldByName(QStringLiteral("AcromioDireito")).setValue(1.6);
        QVERIFY_THROWS_EXCEPTION(AppError, exam::storePostureIntoRecord(values, kVentral, ventralPoints()));
        QVERIFY(values.isEditing());
        QCOMPARE(values.fieldByName(QStringLiteral("AcromioDireito")).value().toDouble(), 1.6);
        QCOMPARE(values.fieldByName(QStringLiteral("AcromioEsquerdo")).value().toDouble(), 1.45);
        stored = row(*m_db, QStringLiteral("FaceVentral"), QStringLiteral("Controle"), number);
        QCOMPARE(stored.value(QStringLiteral("AcromioDireito")).toDouble(), 1.458);
        QCOMPARE(stored.value(QStringLiteral("AcromioEsquerdo")).toDouble(), 1.442);
        values.cancel();
    }

    // The points go with the photograph records when the client is deleted.
    void erasedWithTheClient()
    {
        exam::ExamSession session(*m_db);
        const int client = addClient(*m_db, QStringLiteral("ANA SOUZA"));
        const int number = session.createExam(client).number;
        session.storePosture(number, kVentral, ventralPoints());
        deleteClient(*m_db, client);
        QVERIFY_THROWS_EXCEPTION(AppError, session.posture(number, kVentral));
        auto left =
            m_db->select(QStringLiteral("SELECT count(*) FROM \"IMAGES.DB\" WHERE Pontos IS NOT NULL"));
        left->next();
        QCOMPARE(left->value(0).toInt(), 0);
    }

private:
    QByteArray storedPhoto(int number)
    {
        auto rows =
            m_db->select(QStringLiteral("SELECT Photo FROM \"IMAGES.DB\" WHERE Controle = :c AND Name = :v"),
                         {{QStringLiteral(":c"), number}, {QStringLiteral(":v"), kVentral}});
        return rows->next() ? rows->value(0).toByteArray() : QByteArray();
    }

    QStringList storedPhotoViews(int number)
    {
        QStringList views;
        auto rows = m_db->select(QStringLiteral("SELECT Name, Photo FROM \"IMAGES.DB\" WHERE Controle = :c"),
                                 {{QStringLiteral(":c"), number}});
        while (rows->next())
            if (!rows->value(1).toByteArray().isEmpty()) views << rows->value(0).toString();
        return views;
    }
};

QTEST_MAIN(TestExamSession)
#include "tst_examsession.moc"
