// The nightly backup and the restore as an installation scripts them: aprumeta-setup backup and
// restore on the configured store, tables listed as they go, failures on stderr with status 1.
#include "BackupFixture.h"

#include <QProcess>
#include <QRegularExpression>

using namespace backupfixture;

namespace {

struct Result
{
    int status = -1;
    QString out, err;
};

Result setup(const QString& config, const QStringList& arguments, const QByteArray& typed = {})
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/aprumeta-setup"),
            QStringList{QStringLiteral("--config"), config} + arguments);
    p.write(typed);
    p.closeWriteChannel();
    Result r;
    if (!p.waitForFinished(120000)) return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList tableLines(const QString& out)
{
    QStringList tables;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  "))) tables << line.trimmed();
    tables.sort(Qt::CaseInsensitive);
    return tables;
}

QStringList allTableFiles()
{
    QStringList names;
    for (const TableDef& t : aprumetaTables())
        names << t.fileName;
    names.sort(Qt::CaseInsensitive);
    return names;
}

// A configuration naming the store.
QString configure(const QTemporaryDir& work, const AliasConfig& alias)
{
    const QString config = work.filePath(QStringLiteral("aprumeta.ini"));
    InstallationSettings settings(config);
    settings.setAlias(alias);
    settings.sync();
    return config;
}

} // namespace

class TestSetupBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void backupThenRestoreGivesBackTheStore_data() { TestStore::addEngineColumn(); }
    void backupThenRestoreGivesBackTheStore()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TestStore store(engine);
        fillStore(*store.open(), QStringLiteral("ORIGEM"), 3, 1);
        QTemporaryDir work;
        const QString config = configure(work, store.alias);
        const QString folder = work.filePath(QStringLiteral("noite/segunda")); // created by the backup

        const Result backup = setup(config, {QStringLiteral("backup"), folder});
        QVERIFY2(backup.status == 0, qPrintable(backup.err));
        QCOMPARE(tableLines(backup.out), allTableFiles());
        QVERIFY(backup.out.trimmed().endsWith(QLatin1String("Backup realizado com sucesso em ") + folder +
                                              QLatin1Char('.')));
        const Dump saved = storeRows(store.alias);
        QVERIFY2(difference(saved, storeRows(sqliteAlias(folder))).isEmpty(),
                 qPrintable(difference(saved, storeRows(sqliteAlias(folder)))));

        {
            auto db = store.open();
            db->run(QStringLiteral("DELETE FROM %1").arg(db->quoted(QStringLiteral("Clientes"))));
            db->run(QStringLiteral("DELETE FROM %1").arg(db->quoted(QStringLiteral("IMAGES"))));
            insertRow(*db, QStringLiteral("Clientes"),
                      {{QStringLiteral("Codigo"), 500}, {QStringLiteral("Nome"), QStringLiteral("DEPOIS")}});
        }
        const Dump changed = storeRows(store.alias);
        // Without --yes the word must be typed; anything else changes nothing.
        for (const QByteArray& typed : {QByteArray(), QByteArray("sim\n"), QByteArray("restaurar\n")}) {
            const Result refused = setup(config, {QStringLiteral("restore"), folder}, typed);
            QCOMPARE(refused.status, 1);
            QVERIFY2(refused.err.contains(QLatin1String("nada foi alterado")), qPrintable(refused.err));
            QVERIFY(difference(changed, storeRows(store.alias)).isEmpty());
        }
        const bool typeIt = engine == QLatin1String("sqlite");
        const Result restore =
            setup(config,
                  typeIt ? QStringList{QStringLiteral("restore"), folder}
                         : QStringList{QStringLiteral("restore"), folder, QStringLiteral("--yes")},
                  typeIt ? QByteArray("RESTAURAR\n") : QByteArray());
        QVERIFY2(restore.status == 0, qPrintable(restore.err));
        QCOMPARE(tableLines(restore.out), allTableFiles());
        QVERIFY(restore.out.trimmed().endsWith(QLatin1String("restaurado.")));
        QVERIFY2(difference(saved, storeRows(store.alias)).isEmpty(),
                 qPrintable(difference(saved, storeRows(store.alias))));
        // The store as it was before is kept in the folder the output names.
        static const QRegularExpression keptLine(QStringLiteral("guardados em (.+)\\.\n"));
        const QString kept = keptLine.match(restore.out).captured(1);
        QVERIFY2(QFileInfo(kept).isDir(), qPrintable(restore.out));
        QVERIFY2(difference(changed, storeRows(sqliteAlias(kept))).isEmpty(),
                 qPrintable(difference(changed, storeRows(sqliteAlias(kept)))));
    }

    void checkNeverPrintsThePassword()
    {
        SKIP_UNAVAILABLE_ENGINE(QStringLiteral("postgresql"));
        TestStore store(QStringLiteral("postgresql"));
        QTemporaryDir work;
        AliasConfig alias = store.alias;
        // libpq takes the last of a repeated key: this one is ignored by a trusting server, and shown
        // if anything is.
        alias.connection = QStringLiteral("password='s3gr3d0 x' ") + alias.connection;
        const Result r = setup(configure(work, alias), {QStringLiteral("check")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(!r.out.contains(QLatin1String("s3gr3d0")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("password=***")), qPrintable(r.out));
    }

    void failuresAreReportedWithStatusOne_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("storeMissingATable");
        QTest::addColumn<QString>("error");
        QTest::newRow("restore from a missing folder") << "restore --yes"
                                                       << "nenhuma" << false << "não existe";
        QTest::newRow("restore from a backup missing a table") << "restore --yes"
                                                               << "incompleto" << false << "IMAGES.DB";
        QTest::newRow("backup into the data folder itself") << "backup"
                                                            << "data" << false << "própria pasta";
        QTest::newRow("backup into a place that is a file") << "backup"
                                                            << "arquivo/pasta" << false << "criar a pasta";
        QTest::newRow("backup of a store missing a table") << "backup"
                                                           << "copia" << true << "Contador.db";
    }
    void failuresAreReportedWithStatusOne()
    {
        QFETCH(QString, command);
        QFETCH(QString, folder);
        QFETCH(bool, storeMissingATable);
        QFETCH(QString, error);
        QTemporaryDir work;
        const AliasConfig alias = sqliteAlias(work.filePath(QStringLiteral("data")));
        createDataStore(alias, QStringLiteral("CLÍNICA"));
        backupFolder(alias.directory, work.filePath(QStringLiteral("incompleto")));
        QVERIFY(QFile::remove(work.filePath(QStringLiteral("incompleto/IMAGES.DB"))));
        QVERIFY(QFile(work.filePath(QStringLiteral("arquivo"))).open(QIODevice::WriteOnly));
        if (storeMissingATable)
            QVERIFY(QFile::remove(QDir(alias.directory).filePath(QStringLiteral("Contador.db"))));
        const Dump before = storeMissingATable ? Dump() : storeRows(alias);

        const Result r =
            setup(configure(work, alias), command.split(QLatin1Char(' ')) << work.filePath(folder));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QVERIFY2(!r.out.contains(QLatin1String("sucesso")) && !r.out.contains(QLatin1String("restaurado")),
                 qPrintable(r.out));
        if (!storeMissingATable) QVERIFY(difference(before, storeRows(alias)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSetupBackup)
#include "tst_setupbackup.moc"
