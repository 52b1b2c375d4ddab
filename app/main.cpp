// The main program. Until the main window exists it opens the data store and reports what it found.
#include "app/ErrorMessages.h"
#include "data/AppError.h"
#include "data/DataStore.h"
#include "data/InstallationSettings.h"
#include "data/Tables.h"
#include "platform/controls/GuardedApplication.h"
#include "platform/controls/Interaction.h"
#include "platform/dataset/Database.h"

#include <QSqlQuery>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aprumeta"));
    QApplication::setApplicationDisplayName(QStringLiteral("Aprumeta 3.1"));
    QLocale::setDefault(QLocale::system());

    std::unique_ptr<Database> db;
    try {
        db = openDataStore(InstallationSettings());
    } catch (const AppError& e) {
        // Before the error translation is in force: a plain error box, then the program ends.
        ui().message(e.message(), Interaction::Icon::Error);
        return 1;
    }
    installErrorTranslation();

    QString report = QStringLiteral("Banco de dados: %1\n\n").arg(db->location());
    for (const TableDef& t : db->tables()) {
        QSqlQuery q = db->run(QStringLiteral("SELECT count(*) FROM %1").arg(db->quoted(t.name)));
        report += QStringLiteral("%1: %2 registro(s)\n").arg(t.fileName).arg(q.next() ? q.value(0).toLongLong() : 0);
    }
    report += QStringLiteral("\nAvaliador: %1").arg(evaluatorName(*db));
    ui().message(report, Interaction::Icon::Information);
    return 0;
}
