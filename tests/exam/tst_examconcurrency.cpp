// Two workstations creating exams for the same client at the same moment, on each engine.
#include "tests/data/WorkerStore.h"
#include "tests/exam/ExamChecks.h"

#include <QProcess>
#include <QSet>

class TestExamConcurrency : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachWorkstationGetsItsOwnExams_data() { TestStore::addEngineColumn(); }
    void eachWorkstationGetsItsOwnExams()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TestStore store(engine);
        int client = 0;
        {
            auto db = store.open();
            client = addClient(*db, QStringLiteral("ANA SOUZA"));
        }
        const QStringList where = workerStoreArgs(store.alias);
        const QString worker = QCoreApplication::applicationDirPath() + "/exam_worker";
        const int perWorker = 15;
        QProcess a, b;
        a.start(worker, where + QStringList{QString::number(client), QString::number(perWorker)});
        b.start(worker, where + QStringList{QString::number(client), QString::number(perWorker)});
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());

        // Each workstation reported its own exams, none twice.
        QSet<int> reported;
        for (QProcess* p : {&a, &b}) {
            const QList<QByteArray> lines = p->readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(lines.size(), perWorker);
            for (const QByteArray& line : lines)
                reported.insert(line.toInt());
        }
        QCOMPARE(reported.size(), 2 * perWorker);

        // Every exam has its six photograph records in order and one values record, and no row was
        // written for an exam that does not exist.
        auto db = store.open();
        Query exams(*db);
        exams.setSql({"Select * From ControleAvaliacao"});
        exams.open();
        QCOMPARE(exams.recordCount(), 2 * perWorker);
        QSet<int> stored;
        for (int r = 0; r < exams.recordCount(); ++r) {
            exams.setRecNo(r);
            stored.insert(exams.fieldByName("Controle").asInteger());
        }
        QCOMPARE(stored, reported);

        Query photos(*db);
        photos.setSql({"Select * From Images"});
        photos.open();
        QCOMPARE(photos.recordCount(), 6 * 2 * perWorker);
        QHash<int, QStringList> views;
        for (int r = 0; r < photos.recordCount(); ++r) {
            photos.setRecNo(r);
            QCOMPARE(photos.fieldByName("Codigo").asInteger(), client);
            views[photos.fieldByName("Controle").asInteger()] << photos.fieldByName("Name").asString();
        }
        for (int exam : reported)
            QCOMPARE(views.value(exam), viewNames());

        Query values(*db);
        values.setSql({"Select * From FaceVentral"});
        values.open();
        QCOMPARE(values.recordCount(), 2 * perWorker);
        QSet<int> valueExams;
        for (int r = 0; r < values.recordCount(); ++r) {
            values.setRecNo(r);
            valueExams.insert(values.fieldByName("Controle").asInteger());
        }
        QCOMPARE(valueExams, reported);
    }
};

QTEST_MAIN(TestExamConcurrency)
#include "tst_examconcurrency.moc"
