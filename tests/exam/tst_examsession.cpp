// The exam session on each engine: an exam is created whole or not at all, and importing,
// measuring, evaluating and stamping reach the store as the workspace would leave them.
#include "core/AppError.h"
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

int rowCount(Database& db, const QString& table)
{
    auto rows = db.select(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    rows->next();
    return rows->value(0).toInt();
}

} // namespace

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

private:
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
