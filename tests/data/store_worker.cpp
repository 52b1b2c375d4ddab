// A second workstation for the concurrency tests: runs one job on a data store and reports on stdout.
//   store_worker sqlite DIR | postgresql CONNECTION  add-clients N PREFIX
//                                                     hold-lock CODE
//                                                     write-forever
#include "core/AppError.h"
#include "data/DataStore.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Table.h"
#include "tests/data/WorkerStore.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>
#include <cstdio>

// Exit codes tell the caller what happened: 0 when the job ended, 1 for an AppError with its text
// on stderr, 2 for too few arguments, 3 when the client to lock does not exist. The jobs hold-lock
// and write-forever have no normal end, so the caller has to kill the process.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    const AliasConfig alias = workerStoreAlias(args);
    QTextStream out(stdout);
    try {
        auto db = openDataStore(alias);
        const QString job = args[3];
        if (job == QLatin1String("add-clients")) {
            Table clients(*db, QStringLiteral("Clientes.db"));
            clients.open();
            // A missing or non-numeric count becomes 0, so no client is added and "done" is still
            // printed.
            const int n = args.value(4).toInt();
            for (int i = 0; i < n; ++i) {
                clients.append();
                // The code is asked of the database for each row instead of being counted here,
                // since other processes may be adding clients to the same store.
                clients.fieldByName(QStringLiteral("Codigo")).setValue(nextClientCode(*db));
                clients.fieldByName(QStringLiteral("Nome"))
                    .setValue(QStringLiteral("%1 %2").arg(args.value(5)).arg(i));
                clients.fieldByName(QStringLiteral("Pontos")).setValue(0);
                clients.post();
            }
            out << "done\n";
        } else if (job == QLatin1String("hold-lock")) {
            Table clients(*db, QStringLiteral("Clientes.db"));
            clients.open();
            if (!clients.findKey(args.value(4).toInt())) return 3;
            clients.edit();
            out << "locked\n";
            // The loop below never returns, so without the flush the word could stay in the buffer
            // and a caller waiting for it would hang. It is printed only once edit() has
            // succeeded.
            out.flush();
            for (;;)
                QThread::sleep(1);
        } else if (job == QLatin1String("write-forever")) {
            // Each line printed is a row that has been committed.
            Table clients(*db, QStringLiteral("Clientes.db"));
            Table images(*db, QStringLiteral("IMAGES.DB"));
            clients.open();
            images.open();
            const QByteArray photo(256 * 1024, 'p');
            for (int i = 1;; ++i) {
                clients.append();
                clients.fieldByName(QStringLiteral("Codigo")).setValue(nextClientCode(*db));
                clients.fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("CLIENTE %1").arg(i));
                clients.post();
                images.append();
                images.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("Perfil Direito"));
                // Relies on clients still standing on the row just posted, which ties the image to
                // that client.
                images.fieldByName(QStringLiteral("Codigo"))
                    .setValue(clients.fieldByName(QStringLiteral("Codigo")).value());
                images.fieldByName(QStringLiteral("Photo")).setValue(photo);
                images.post();
                out << clients.fieldByName(QStringLiteral("Codigo")).asInteger() << "\n";
                // Flushed each round, or a kill would lose codes of rows already stored. Both
                // posts come before the code is printed, so a kill between them can leave a client
                // whose code was never reported.
                out.flush();
            }
        }
    } catch (const AppError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
