// A workstation killed at a random moment while it creates exams, many times on each engine: every
// exam then exists whole or not at all. APRUMETA_SOAK_ROUNDS sets the number of kills per engine.
#include "tests/data/WorkerStore.h"
#include "tests/exam/ExamChecks.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

class TestExamKill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedWhileCreatingExams_data() { TestStore::addEngineColumn(); }
    void killedWhileCreatingExams()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        const int rounds = qEnvironmentVariableIntValue("APRUMETA_SOAK_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("APRUMETA_SOAK_ROUNDS")
                               : 10;
        TestStore store(engine);
        int client = 0;
        {
            auto db = store.open();
            client = addClient(*db, QStringLiteral("ANA SOUZA"), QStringLiteral("10/03/1980"));
        }
        const QStringList args = workerStoreArgs(store.alias) + QStringList{QString::number(client), "0"};
        const QString worker = QCoreApplication::applicationDirPath() + "/exam_worker";
        int reported = 0;
        for (int round = 0; round < rounds; ++round) {
            QProcess p;
            p.start(worker, args);
            QVERIFY(p.waitForStarted());
            // Every other round dies while still starting or on its first exam; the others once
            // exams are flowing, within the next few.
            if (round % 2) QVERIFY(p.waitForReadyRead(30000));
            QThread::usleep(QRandomGenerator::global()->bounded(1, round % 2 ? 40000 : 300000));
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            reported += p.readAllStandardOutput().count('\n');
        }
        auto db = store.open();
        int exams = 0;
        const QString problem = wholeExamsProblem(*db, &exams);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Every exam a worker reported is there; at most one more per round was saved unreported.
        QVERIFY(exams >= reported);
        QVERIFY(exams <= reported + rounds);
        qInfo("%d kills, %d exams, all whole", rounds, exams);
    }
};

QTEST_MAIN(TestExamKill)
#include "tst_examkill.moc"
