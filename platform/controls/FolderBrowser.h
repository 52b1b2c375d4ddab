#pragma once

#include <QComboBox>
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

Q_SIGNALS:
    void directoryChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refill();
    void openItem(QListWidgetItem* item);

    QString m_directory;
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
