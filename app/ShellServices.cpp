#include "app/ShellServices.h"

#include "platform/controls/Interaction.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

QuitHandler& quitHandler()
{
    static QuitHandler handler;
    return handler;
}

} // namespace

void setQuitHandler(QuitHandler handler)
{
    quitHandler() = std::move(handler);
}

void requestQuit()
{
    if (quitHandler()) {
        quitHandler()();
        return;
    }
    // Leaves every running loop, including that of a modal window, so the program ends as soon as
    // the current message box is closed.
    QCoreApplication::exit(0);
}

bool openWebPage(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        ui().message(QStringLiteral("O endereço desta página não está configurado na instalação."),
                     Interaction::Icon::Warning);
        return false;
    }
    const QUrl url = QUrl::fromUserInput(trimmed);
    if (url.isValid() && QDesktopServices::openUrl(url)) return true;
    ui().message(QStringLiteral("Não foi possível abrir o navegador de internet.\n"
                                "Copie o endereço abaixo e abra-o no navegador:\n\n%1")
                     .arg(url.isValid() ? url.toString() : trimmed),
                 Interaction::Icon::Warning);
    return false;
}

ExportToolLauncher::ExportToolLauncher() : m_ownFolder(QCoreApplication::applicationDirPath()) {}

QString ExportToolLauncher::programFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Exportar.exe");
#else
    return QStringLiteral("Exportar");
#endif
}

QString ExportToolLauncher::locate() const
{
    if (!m_ownFolder.isEmpty()) {
        // A file of that name in our own folder is the one meant, even if it turns out not to start.
        const QFileInfo own(QDir(m_ownFolder).filePath(programFileName()));
        if (own.exists() && own.isFile()) return own.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(programFileName());
}

bool ExportToolLauncher::start(const QString& launchToken) const
{
    const QString program = locate();
    if (program.isEmpty()) return false;
    // The token goes as one argument: no shell sees it, so no setting can change what is run.
    return QProcess::startDetached(program, {launchToken});
}

void startExportTool(const ExportToolLauncher& launcher, const QString& launchToken)
{
    if (!launcher.start(launchToken)) ui().message(QStringLiteral("Erro ao executar o Programa"));
}
