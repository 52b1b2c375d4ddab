// A second workstation for the evaluation-number concurrency test: the real workspace window,
// offscreen, picks one client and opens the evaluation panel on each exam given, from its photograph;
// it saves the values record and prints "exam number" once saved.
//   evaluation_worker sqlite DIR | postgresql CONNECTION  CLIENT-CODE EXAM[,EXAM...]
#include "app/ErrorMessages.h"
#include "data/DataStore.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Query.h"
#include "registers/Pick.h"
#include "workspace/FrmAvaliadorArticular.h"
#include "workspace/PanelAvaliacao.h"

#include <QApplication>
#include <QPushButton>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    AliasConfig alias;
    if (args[1] == QLatin1String("sqlite")) {
        alias.directory = args[2];
    } else {
        alias.engine = AliasConfig::Engine::PostgreSql;
        alias.connection = args[2];
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Any error shown ends the run as a failure.
    int failures = 0;
    setErrorHandler([&](const QString& message) {
        err << message << "\n";
        ++failures;
    });
    auto db = openDataStore(alias);
    ScriptedInteraction script; // every capture is cancelled
    const int client = args[3].toInt();
    script.onModal([client](QDialog&) {
        CodigoEscolhido = client;
        return int(QDialog::Accepted);
    });
    TAvaliadorArticular workspace(*db);
    workspace.FormShow();
    if (workspace.DBEdit1->text().isEmpty()) return 3;
    for (const QString& exam : args[4].split(QLatin1Char(','))) {
        if (failures) break;
        if (!workspace.Query2->locate(QStringLiteral("Controle"), exam.toInt())) return 4;
        guarded([&] { workspace.DBGrid3CellClick(); });
        workspace.btNovaCons->click();
        const QString number = workspace.PanelAvaliacao1->evaluationNumber();
        guarded([&] { workspace.Query3->post(); });
        workspace.PanelAvaliacao1->BitBtn1->click();
        out << exam << " " << number << "\n";
        out.flush();
    }
    err.flush();
    return failures == 0 ? 0 : 1;
}
