// Another workstation for the exam tests: creates exams for one client through the exam session,
// printing each exam's number once it is saved.
//   exam_worker sqlite DIR | postgresql CONNECTION  CLIENT-CODE COUNT
// COUNT 0 goes on until the process is killed. Exit codes: 0 done, 1 an error, 2 bad arguments.
#include "core/AppError.h"
#include "data/DataStore.h"
#include "exam/ExamSession.h"
#include "platform/dataset/Database.h"
#include "tests/data/WorkerStore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    QTextStream out(stdout);
    try {
        auto db = openDataStore(workerStoreAlias(args));
        exam::ExamSession session(*db);
        const int client = args[3].toInt();
        for (int i = 0, n = args[4].toInt(); n == 0 || i < n; ++i) {
            out << session.createExam(client).number << "\n";
            out.flush();
        }
    } catch (const AppError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
    return 0;
}
