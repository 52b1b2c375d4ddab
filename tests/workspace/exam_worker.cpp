// A second workstation for the exam concurrency test: the real workspace window, offscreen, picks
// one client and creates exams for it; each exam number is printed once its rows are saved.
//   exam_worker sqlite DIR | postgresql CONNECTION  CLIENT-CODE COUNT
#include "app/ErrorMessages.h"
#include "data/DataStore.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/dataset/Database.h"
#include "registers/Pick.h"
#include "tests/data/WorkerStore.h"
#include "workspace/FrmAvaliadorArticular.h"

#include <QAction>
#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    const AliasConfig alias = workerStoreAlias(args);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Any error shown ends the run as a failure.
    int failures = 0;
    setErrorHandler([&](const QString& message) {
        err << message << "\n";
        ++failures;
    });
    auto db = openDataStore(alias);
    ScriptedInteraction script;
    const int client = args[3].toInt();
    script.onModal([client](QDialog&) {
        CodigoEscolhido = client;
        return int(QDialog::Accepted);
    });
    TAvaliadorArticular workspace(*db);
    workspace.FormShow();
    if (workspace.DBEdit1->text().isEmpty()) return 3;
    for (int i = 0, n = args[4].toInt(); i < n && failures == 0; ++i) {
        workspace.BtnNovoExame->trigger();
        out << workspace.currentExam() << "\n";
        out.flush();
    }
    err.flush();
    return failures == 0 ? 0 : 1;
}
