#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

// The classic pair for choosing a folder without a dialog: a list of the machine's drives (here the
// mounted volumes) and a folder list that shows the path from its drive down to the current folder,
// then the current folder's subfolders. A double click or Enter on an entry makes it current.

class DirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    // An existing folder becomes current; anything else is ignored.
    void setDirectory(const QString& path);
    // "Nova pasta": asks for a name and creates that folder in the current one, which it then
    // becomes. A name that is no single folder name ("..", "a/b") is refused. False when cancelled
    // or refused (the user was told why).
    bool newFolder();

Q_SIGNALS:
    void directoryChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refill();
    void openItem(QListWidgetItem* item);

    QString m_directory;
};

// A box where a folder's path can be typed or pasted: Enter opens it in the folder list it steers,
// and the box shows the list's folder whenever the list moves. A relative path is taken from the
// list's folder, "~" is the home folder.
class FolderPathEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FolderPathEdit(QWidget* parent = nullptr);

    void setDirList(DirectoryListBox* list);
    // Whether a folder that does not exist may be created, after asking. Off by default.
    void setCreatesFolders(bool creates) { m_createsFolders = creates; }

    // The box holds a path that is not yet the list's folder.
    bool hasTypedPath() const;
    // Opens the typed path in the list. False when it was refused (the user was told why) or when the
    // user chose not to create it.
    bool apply();

private:
    void follow(const QString& path);

    DirectoryListBox* m_list = nullptr;
    bool m_createsFolders = false;
};

class DriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // The folder list this box steers: choosing a drive opens its root there, and the box follows
    // the list to the drive that holds its folder.
    void setDirList(DirectoryListBox* list);
    // The mounted volume that holds the path (the longest root that contains it).
    QString driveOf(const QString& path) const;

private:
    void followList(const QString& path);

    DirectoryListBox* m_list = nullptr;
};

// The text of a path shortened so that it fits the width in the font: its first part, "…" and as
// many of its last parts as fit ("/…/clinica/dados").
QString shortenedPath(const QString& path, const QFontMetrics& metrics, int width);
