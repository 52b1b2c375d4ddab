// Several processes on one data store, on each engine: codes, row locks, crashes.
#include "StoreFixture.h"
#include "WorkerStore.h"
#include "core/AppError.h"
#include "platform/dataset/Table.h"

#include <QProcess>
#include <QSqlQuery>
#include <csignal>

namespace {

QStringList workerArgs(const TestStore& store)
{
    return workerStoreArgs(store.alias);
}

QString workerPath()
{
    return QCoreApplication::applicationDirPath() + "/store_worker";
}

QString editError(Table& t)
{
    try {
        t.edit();
        t.cancel();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every case runs once per engine.
    void initTestCase_data() { TestStore::addEngineColumn(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(TestStore::currentEngine()); }

    void twoWorkstationsAddingClientsNeverShareACode()
    {
        TestStore store;
        QProcess a, b;
        a.start(workerPath(), workerArgs(store) << "add-clients"
                                                << "200"
                                                << "A");
        b.start(workerPath(), workerArgs(store) << "add-clients"
                                                << "200"
                                                << "B");
        QVERIFY(a.waitForFinished(180000));
        QVERIFY(b.waitForFinished(180000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        QVERIFY2(a.readAllStandardError().isEmpty(), "first worker failed");

        auto db = store.open();
        const QString code = db->quoted("Codigo");
        QSqlQuery q = db->run(QString("SELECT count(*), count(DISTINCT %1), min(%1), max(%1) FROM %2")
                                  .arg(code, db->quoted("Clientes")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 400);
        QCOMPARE(q.value(1).toInt(), 400);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 400);
    }

    void aRowHeldByAnotherProcessIsLockedUntilItDies()
    {
        TestStore store;
        auto db = store.open();
        Table t(*db, "Clientes.db");
        t.open();
        for (int code : {1, 2}) {
            t.append();
            t.fieldByName("Codigo").setValue(code);
            t.fieldByName("Nome").setValue(QString("CLIENTE %1").arg(code));
            t.post();
        }

        QProcess holder;
        holder.start(workerPath(), workerArgs(store) << "hold-lock"
                                                     << "1");
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        QVERIFY(t.findKey(1));
        QVERIFY(editError(t).contains("Record locked by another user."));
        QVERIFY(t.findKey(2));
        QCOMPARE(editError(t), QString());

        ::kill(pid_t(holder.processId()), SIGKILL); // a workstation that crashes
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(t.findKey(1));
        // The server notices a dead client quickly but not at once.
        QTRY_COMPARE_WITH_TIMEOUT(editError(t), QString(), 20000);
    }

    // A workstation frozen with a record in editing (SIGSTOP: its system still answers keepalives, so
    // the server never notices) keeps the row until the administration ends its idle session.
    void frozenHolderIsClearedByTheAdministration()
    {
        TestStore store;
        if (store.alias.engine != AliasConfig::Engine::PostgreSql) {
            auto db = store.open();
            QVERIFY(db->rowLockSessions().isEmpty()); // the embedded locks go with their process
            QSKIP("sessions are a shared server's");
        }
        auto db = store.open();
        Table t(*db, "Clientes.db");
        t.open();
        t.append();
        t.fieldByName("Codigo").setValue(1);
        t.fieldByName("Nome").setValue(QString("CLIENTE 1"));
        t.post();

        QProcess holder;
        holder.start(workerPath(), workerArgs(store) << "hold-lock"
                                                     << "1");
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        ::kill(pid_t(holder.processId()), SIGSTOP);
        QVERIFY(t.findKey(1));
        QVERIFY(editError(t).contains("Record locked by another user."));

        QList<RowLockSession> sessions = db->rowLockSessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].application, QString("Aprumeta"));
        QCOMPARE(sessions[0].locks, 1);
        QVERIFY(sessions[0].idle);
        // Listed before it changed: a session that has worked since is not ended.
        RowLockSession stale = sessions[0];
        stale.since -= 1;
        QVERIFY(!db->endRowLockSession(stale));
        QVERIFY(db->endRowLockSession(sessions[0]));
        QVERIFY(db->rowLockSessions().isEmpty());
        QVERIFY(t.findKey(1));
        QCOMPARE(editError(t), QString());

        ::kill(pid_t(holder.processId()), SIGKILL);
        ::kill(pid_t(holder.processId()), SIGCONT);
        QVERIFY(holder.waitForFinished(30000));
    }

    void aWriterKilledWhilePostingLosesNothingCommitted()
    {
        TestStore store;
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            writer.start(workerPath(), workerArgs(store) << "write-forever");
            QVERIFY(writer.waitForStarted());
            QTest::qWait(400 + round * 170); // kill it at a different point of its work each time
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(30000));
            QList<int> committed;
            for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
                if (!line.trimmed().isEmpty()) committed << line.trimmed().toInt();

            auto db = store.open();
            if (db->engine() == Database::Engine::Sqlite) {
                for (const TableDef& t : db->tables()) {
                    const QString schema = &t == &db->tables().first() ? QString("main") : t.name;
                    QSqlQuery check = db->run(QString("PRAGMA \"%1\".integrity_check").arg(schema));
                    QVERIFY(check.next());
                    QCOMPARE(check.value(0).toString(), QString("ok"));
                }
            }
            Table clients(*db, "Clientes.db");
            clients.open();
            for (int code : committed)
                QVERIFY2(clients.findKey(code), qPrintable(QString::number(code)));
            Table images(*db, "IMAGES.DB");
            images.open();
            QVERIFY(images.recordCount() >= committed.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
