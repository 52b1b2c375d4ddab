// Two workstations opening evaluation panels at the same moment, on each engine: every exam gets
// its own number and the numbers run on without a gap.
#include "data/Tables.h"
#include "tests/registers/RegisterFixture.h"

#include <QProcess>

class TestEvaluationConcurrency : public QObject
{
    Q_OBJECT

    // An exam as the workspace creates it: its register row, six photograph rows, a values row.
    static int storeExam(Database& db, int client)
    {
        Table exams(db, QStringLiteral("ControleAvaliacao.db"));
        exams.open();
        exams.append();
        exams.fieldByName(QStringLiteral("CodCliente")).setValue(client);
        exams.fieldByName(QStringLiteral("Data")).setValue(QDate::currentDate());
        exams.post();
        const int exam = exams.fieldByName(QStringLiteral("Controle")).asInteger();
        Table photos(db, QStringLiteral("IMAGES.DB"));
        photos.open();
        for (const QString& view : viewNames()) {
            photos.append();
            photos.fieldByName(QStringLiteral("Name")).setValue(view);
            photos.fieldByName(QStringLiteral("Codigo")).setValue(client);
            photos.fieldByName(QStringLiteral("Controle")).setValue(exam);
            photos.fieldByName(QStringLiteral("Escala")).setValue(QStringLiteral("1"));
            photos.fieldByName(QStringLiteral("Zoom")).setValue(QStringLiteral("100"));
            photos.post();
        }
        Table values(db, QStringLiteral("FaceVentral.db"));
        values.open();
        values.append();
        values.fieldByName(QStringLiteral("CodCliente")).setValue(client);
        values.fieldByName(QStringLiteral("Controle")).setValue(exam);
        values.post();
        return exam;
    }

private Q_SLOTS:
    void distinctConsecutiveNumbers_data() { TestStore::addEngineColumn(); }
    void distinctConsecutiveNumbers()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TestStore store(engine);
        const int perWorker = 20;
        QStringList examsOf[2];
        int client = 0;
        int shownFirst = 0;
        {
            auto db = store.open();
            client = storeClient(*db, QStringLiteral("ANA SOUZA"));
            for (int i = 0; i < 2 * perWorker; ++i)
                examsOf[i % 2] << QString::number(storeExam(*db, client));
            // Both workstations open on the client's newest exam, and one of them holds its first
            // photograph in editing until it moves on: that exam is left to neither, so a worker that
            // starts late cannot keep the other from an exam of its own.
            shownFirst = storeExam(*db, client);
        }
        const QStringList where = store.alias.engine == AliasConfig::Engine::Sqlite
                                      ? QStringList{"sqlite", store.alias.directory}
                                      : QStringList{"postgresql", store.alias.connection};
        const QString worker = QCoreApplication::applicationDirPath() + "/evaluation_worker";
        QProcess workers[2];
        for (int w = 0; w < 2; ++w)
            workers[w].start(worker, where + QStringList{QString::number(client), examsOf[w].join(',')});
        QHash<int, int> numberOf; // exam -> number, as the workstations reported them
        for (QProcess& p : workers) {
            QVERIFY(p.waitForFinished(240000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(lines.size(), perWorker);
            for (const QByteArray& line : lines) {
                const QList<QByteArray> parts = line.split(' ');
                numberOf.insert(parts.value(0).toInt(), parts.value(1).toInt());
            }
        }
        QList<int> numbers = numberOf.values();
        std::sort(numbers.begin(), numbers.end());
        QList<int> expected;
        for (int n = 1; n <= 2 * perWorker; ++n)
            expected << n;
        QCOMPARE(numbers, expected);

        // Each exam kept the number its workstation was given, and the counter stands at the last.
        auto db = store.open();
        Query values(*db);
        values.setSql({"Select * From FaceVentral"});
        values.open();
        QCOMPARE(values.recordCount(), 2 * perWorker + 1);
        for (int r = 0; r < values.recordCount(); ++r) {
            values.setRecNo(r);
            const int exam = values.fieldByName("Controle").asInteger();
            if (exam == shownFirst)
                QVERIFY(values.fieldByName("NumeroAvaliacao").isNull());
            else
                QCOMPARE(values.fieldByName("NumeroAvaliacao").asInteger(), numberOf.value(exam));
        }
        Table counter(*db, QStringLiteral("Contador.db"));
        counter.open();
        QCOMPARE(counter.fieldByName(QStringLiteral("ContadorFoto")).asInteger(), 2 * perWorker);
    }
};

QTEST_MAIN(TestEvaluationConcurrency)
#include "tst_evaluationconcurrency.moc"
