#pragma once

#include <QString>
#include <functional>
#include <vector>

class Database;
class InstallationSettings;
class QDialog;
class QWidget;

// What a long-lived window gets when it is created at start-up.
struct WindowContext
{
    Database& db;
    const InstallationSettings& settings;
    QWidget* mainWindow;
};

// The long-lived windows after the main window, in the order they are created at start-up. Each
// is created once, lives until the program ends and is shown modally from the main window.
struct WindowEntry
{
    QString className;
    int helpContext = 0; // set on the window when it is created
    std::function<QDialog*(WindowContext&)> create;
};

const std::vector<WindowEntry>& windowTable();
