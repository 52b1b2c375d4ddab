#pragma once

#include <QString>

// Row locks of the embedded engine: byte-range locks on one lock file in the data directory, one byte
// per row. They are open-file-description locks, so they hold between processes and between
// connections of one process, and the system drops them when their holder dies.
class RowLockFile
{
public:
    explicit RowLockFile(const QString& path);
    ~RowLockFile();
    RowLockFile(const RowLockFile&) = delete;
    RowLockFile& operator=(const RowLockFile&) = delete;

    bool tryLock(qint64 offset);
    void unlock(qint64 offset);
    // Every row at once: false while anyone else holds a row. Held until unlockAll() or destruction,
    // it keeps others from taking a row meanwhile (a store being restored).
    bool tryLockAll();
    void unlockAll();

private:
    int m_fd = -1;
    QString m_path;
};
