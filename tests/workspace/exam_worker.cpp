// A second workstation for the exam concurrency test: the real workspace window, offscreen, picks
// one client and creates exams for it; each exam number is printed once its rows are saved.
//   exam_worker sqlite DIR | postgresql CONNECTION  CLIENT-CODE COUNT
#include "tests/workspace/WorkspaceWorker.h"

#include <QAction>

int main(int argc, char** argv)
{
    return runWorkspaceWorker(
        argc, argv,
        [](TAvaliadorArticular& workspace, const QStringList& args, QTextStream& out, const int& failures) {
            for (int i = 0, n = args[4].toInt(); i < n && failures == 0; ++i) {
                workspace.BtnNovoExame->trigger();
                out << workspace.currentExam() << "\n";
                out.flush();
            }
            return 0;
        });
}
