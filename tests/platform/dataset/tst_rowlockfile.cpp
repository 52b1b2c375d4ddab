#include "core/AppError.h"
#include "platform/dataset/RowLockFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

class TestRowLockFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every user of a shared data folder opens the lock file for writing: whoever creates it, the
    // folder's group may write it, whatever the creator's umask.
    void sharedWithTheFoldersGroup()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        // A group of ours other than the primary one shows that the folder's group is taken.
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        gid_t expected = ::getegid();
        for (int i = 0; i < count; ++i)
            if (groups[i] != ::getegid()) expected = groups[i];
        QCOMPARE(::chown(folder.constData(), uid_t(-1), expected), 0);

        const mode_t oldMask = ::umask(077);
        {
            RowLockFile locks(dir.filePath("Aprumeta.lck"));
            QVERIFY(locks.tryLock(5));
        }
        ::umask(oldMask);
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(dir.filePath("Aprumeta.lck")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0660));
        QCOMPARE(st.st_gid, expected);
        if (expected == ::getegid()) qInfo("only one group: the group hand-over itself is not exercised");
    }

    // A lock file another user made and did not share is refused with a message that says why.
    void unwritableFileSaysSo()
    {
        if (::geteuid() == 0) QSKIP("root writes any file");
        QTemporaryDir dir;
        const QString path = dir.filePath("Aprumeta.lck");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner);
        try {
            RowLockFile locks(path);
            QFAIL("opened a file it may not write");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("sem permissão de escrita"), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestRowLockFile)
#include "tst_rowlockfile.moc"
