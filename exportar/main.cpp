#include "exportar/Main.h"

#include "exportar/Exportar.h"
#include "platform/controls/GuardedApplication.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Exportar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Exportar"));
    const std::unique_ptr<ExportarParts> tool = startExportar(QApplication::arguments());
    if (!tool) return 1;
    tool->MainForm->show();
    return QApplication::exec();
}
