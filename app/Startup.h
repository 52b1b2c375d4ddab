#pragma once

#include <QStringList>
#include <memory>
#include <vector>

class Database;
class InstallationSettings;
class QApplication;
class QDialog;
class TForm2;

// The running main program: its data store and its long-lived windows, created once in the fixed
// order of the window table with the main window first. Releasing it releases them all.
class Shell
{
public:
    // Opens the data store the installation names and creates the windows. Raises an AppError when
    // the store, a table or a window's query cannot be opened; nothing is shown then.
    explicit Shell(const InstallationSettings& settings);
    ~Shell();

    TForm2& mainWindow() const { return *m_main; }
    Database& database() const { return *m_db; }
    // The class names of the windows in the order they were created.
    const QStringList& creationOrder() const { return m_order; }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TForm2> m_main;
    QStringList m_order;
};

// The whole start-up of the main program, up to the end of its message loop; returns the exit code.
// A start-up failure shows one error box and ends without showing a window.
int runMainProgram(QApplication& app);
