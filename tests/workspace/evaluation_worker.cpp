// A second workstation for the evaluation-number concurrency test: the real workspace window,
// offscreen, picks one client and opens the evaluation panel on each exam given, from its photograph;
// it saves the values record and prints "exam number" once saved.
//   evaluation_worker sqlite DIR | postgresql CONNECTION  CLIENT-CODE EXAM[,EXAM...]
#include "platform/dataset/Query.h"
#include "tests/workspace/WorkspaceWorker.h"
#include "workspace/PanelAvaliacao.h"

#include <QPushButton>

int main(int argc, char** argv)
{
    return runWorkspaceWorker(
        argc, argv,
        [](TAvaliadorArticular& workspace, const QStringList& args, QTextStream& out, const int& failures) {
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
            return 0;
        });
}
