#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class InstallationSettings;

// Ending the program. Library code never exits the process: it asks for the end here, and the
// program's message loop (or a test) decides what that means.
using QuitHandler = std::function<void()>;
void setQuitHandler(QuitHandler handler); // nullptr restores the default: leave the message loop
void requestQuit();

// Asks the desktop to open a web address in the default browser. When no browser can be started,
// says so and shows the address, which can be selected and copied from the message. False then.
bool openWebPage(const QString& address);

// The report export tool: its program file name, looked up in the main program's own folder first
// and then on the search path, started with the launch token as its only argument, without waiting.
class ExportToolLauncher
{
public:
    ExportToolLauncher();

    static QString programFileName(); // "Exportar" (with ".exe" on Windows)
    // Where the main program lives; the tool is looked up there first.
    void setOwnFolder(const QString& folder) { m_ownFolder = folder; }
    QString ownFolder() const { return m_ownFolder; }

    // The program file to start; empty when it is nowhere to be found.
    QString locate() const;
    // Starts the tool; false when it could not be started.
    bool start(const QString& launchToken) const;

private:
    QString m_ownFolder;
};

// "Exportar Laudos": starts the tool and shows exactly one message when that fails.
void startExportTool(const ExportToolLauncher& launcher, const QString& launchToken);
