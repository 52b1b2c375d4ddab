#pragma once

// The start of a worker process that plays another workstation with the real workspace window,
// offscreen: the store from arguments 1 and 2, the client code from argument 3 picked, every error
// shown counted as a failure.
#include "core/AppError.h"
#include "data/DataStore.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/dataset/Database.h"
#include "registers/Pick.h"
#include "tests/data/WorkerStore.h"
#include "workspace/FrmAvaliadorArticular.h"

#include <QApplication>
#include <QTextStream>
#include <functional>

// `job` works on the opened workspace with the arguments, printing on `out`; it stops early once
// `failures` is not 0. Exit codes: 0 all went well, 1 an error was shown, 2 bad arguments, 3 no client.
inline int runWorkspaceWorker(int argc, char** argv,
                              const std::function<int(TAvaliadorArticular&, const QStringList& args,
                                                      QTextStream& out, const int& failures)>& job)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    QTextStream out(stdout);
    QTextStream err(stderr);
    int failures = 0;
    setErrorHandler([&](const AppError& error) {
        err << error.message() << "\n";
        ++failures;
    });
    auto db = openDataStore(workerStoreAlias(args));
    ScriptedInteraction script; // every capture is cancelled
    const int client = args[3].toInt();
    script.onModal([client](QDialog&) {
        CodigoEscolhido = client;
        return int(QDialog::Accepted);
    });
    TAvaliadorArticular workspace(*db);
    workspace.FormShow();
    if (workspace.DBEdit1->text().isEmpty()) return 3;
    // Workstations that open the same client at the same moment both show its newest exam, and its
    // zoom puts that exam's first photograph into editing: one of them is told the record is in use.
    // That is how the system behaves, and not what the workers are here to test.
    failures = 0;
    const int code = job(workspace, args, out, failures);
    err.flush();
    if (code != 0) return code;
    return failures == 0 ? 0 : 1;
}
