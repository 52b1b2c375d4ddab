// The other processes of the backup tests; each reports on stdout as it goes.
//   backup_worker write DIR STOP-FILE   commits load steps on the store in DIR, printing each step
//                                       once committed; ends after a step once STOP-FILE exists
//   backup_worker backup SOURCE DEST    backs SOURCE up into DEST over and over, printing
//                                       "start NAME" as each table's copy begins
//   backup_worker post-photo DIR        saves one photograph on the store in DIR as a workstation does,
//                                       printing "posted" once committed
//   backup_worker restore BACKUP DIR    restores BACKUP into the store in DIR, printing "start NAME" as
//                                       each table's turn comes
//   backup_worker crash-mid-write DIR   changes every client in one transaction large enough to reach
//                                       the table file before it commits, prints "dirty" and waits to
//                                       be killed
#include "backup/StoreBackup.h"
#include "core/AppError.h"
#include "data/DataStore.h"
#include "data/Tables.h"
#include "platform/dataset/Database.h"
#include "tests/backup/LoadWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

namespace {

void write(const QString& directory, const QString& stopFile, QTextStream& out)
{
    AliasConfig alias;
    alias.directory = directory;
    auto db = openDataStore(alias);
    for (int step = 1; !QFileInfo::exists(stopFile); ++step) {
        db->transaction([&] {
            db->run(QStringLiteral("INSERT INTO \"Clientes.db\" (Codigo, Nome) VALUES (:c, :n)"),
                    {{QStringLiteral(":c"), step}, {QStringLiteral(":n"), loadwriter::clientName(step)}});
            for (int view = 0; view < loadwriter::kViews; ++view)
                db->run(QStringLiteral("INSERT INTO \"IMAGES.DB\" (Name, Codigo, Controle, Photo) "
                                       "VALUES (:v, :c, :c, :p)"),
                        {{QStringLiteral(":v"), QString::number(view)},
                         {QStringLiteral(":c"), step},
                         {QStringLiteral(":p"), loadwriter::photo(step, view)}});
            db->run(QStringLiteral("DELETE FROM \"IMAGES.DB\" WHERE Controle < :first"),
                    {{QStringLiteral(":first"), loadwriter::firstPhotoStep(step)}});
        });
        out << step << "\n";
        out.flush();
        QThread::msleep(loadwriter::kPauseMs);
    }
}

void backup(const QString& source, const QString& destination, QTextStream& out)
{
    QStringList names;
    for (const QString& name : storebackup::tableFiles(source))
        if (!name.startsWith(QLatin1Char('_'))) names << name;
    for (;;)
        storebackup::copyTableFiles(source, names, destination, [&](const QString& name) {
            out << "start " << name << "\n";
            out.flush();
        });
}

void postPhoto(const QString& directory, QTextStream& out)
{
    AliasConfig alias;
    alias.directory = directory;
    auto db = openDataStore(alias);
    db->run(QStringLiteral("INSERT INTO \"IMAGES.DB\" (Name, Codigo, Controle, Photo) VALUES ('Perfil', 1, "
                           "1, :p)"),
            {{QStringLiteral(":p"), loadwriter::photo(1, 0)}});
    out << "posted\n";
    out.flush();
}

void restore(const QString& backup, const QString& directory, QTextStream& out)
{
    AliasConfig alias;
    alias.directory = directory;
    storebackup::restoreStore(backup, alias, aprumetaTables(), [&](const QString& name) {
        out << "start " << name << "\n";
        out.flush();
    });
    out << "restored\n";
    out.flush();
}

void crashMidWrite(const QString& directory, QTextStream& out)
{
    AliasConfig alias;
    alias.directory = directory;
    auto db = openDataStore(alias);
    // A small page cache makes the changed pages go to the file before the commit.
    db->run(QStringLiteral("PRAGMA main.cache_size=8"));
    db->run(QStringLiteral("BEGIN"));
    db->run(QStringLiteral("UPDATE \"Clientes.db\" SET Nome = 'ALTERADO ' || Codigo, Empresa = "
                           "hex(randomblob(20))"));
    out << "dirty\n";
    out.flush();
    for (;;)
        QThread::sleep(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    try {
        if (args.value(1) == QLatin1String("write") && args.size() == 4)
            write(args[2], args[3], out);
        else if (args.value(1) == QLatin1String("backup") && args.size() == 4)
            backup(args[2], args[3], out);
        else if (args.value(1) == QLatin1String("post-photo") && args.size() == 3)
            postPhoto(args[2], out);
        else if (args.value(1) == QLatin1String("restore") && args.size() == 4)
            restore(args[2], args[3], out);
        else if (args.value(1) == QLatin1String("crash-mid-write") && args.size() == 3)
            crashMidWrite(args[2], out);
        else
            return 2;
    } catch (const AppError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
