// The backup dialog (TFrmBackup): source and destination folders, then the copy.
#pragma once

// The backup dialog: the user picks the source and destination folders and copies every table.

#include "data/InstallationSettings.h"

#include <QDialog>

class DirectoryListBox;
class DriveComboBox;
class FileCopyAnimation;
class FolderPathEdit;
class QFrame;
class QLabel;
class QPushButton;

// Created for each opening, so it always starts afresh. With an embedded store the source is a
// folder of table files; with a server store the source is the server, and its tables are written
// as table files of the embedded layout.
class TFrmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBackup(const AliasConfig& store, QWidget* parent = nullptr);

    // Handlers.
    void BtExecutarClick();
    void BtSairClick();
    void BtNovaPastaClick();

    bool isRunning() const { return m_running; }
    // The source and destination folders as the two lists give them.
    QString sourceFolder() const;
    QString destinationFolder() const;

    QLabel* Label1;              // source path, shortened
    FolderPathEdit* EditOrigem;  // source path, typed or pasted
    FolderPathEdit* EditDestino; // destination path, typed or pasted; a missing one may be created
    QPushButton* BtNovaPasta;    // a new folder in the destination
    QLabel* Label2;              // destination path, shortened
    QLabel* Label4;
    QLabel* Label5;
    DriveComboBox* DriveComboBox1;
    DriveComboBox* DriveComboBox2;
    DirectoryListBox* DirectoryListBox1;
    DirectoryListBox* DirectoryListBox2;
    QPushButton* BtExecutar;
    QPushButton* BtSair;
    QFrame* Panel; // progress, shown while a backup runs
    QLabel* Panel1;
    FileCopyAnimation* Animate1;
    QLabel* PanelCopiando;
    QLabel* PanelDestino;

protected:
    void reject() override;

private:
    void showPaths();
    void setRunning(bool running);
    // Runs the copy off the window's thread; the window keeps repainting and shows `starting` texts.
    void runCopy(const std::function<void(const std::function<void(const QString&)>& starting)>& copy);
    void showCopying(const QString& fileName);

    AliasConfig m_store;
    bool m_running = false;
};
