#include "platform/dataset/RowLockFile.h"

#include "core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A length of 0 reaches to the end of the file and beyond: every row.
bool setLock(int fd, short type, qint64 offset, off_t length = 1)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = length;
    while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) continue;
        return false;
    }
    return true;
}

} // namespace

RowLockFile::RowLockFile(const QString& path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (m_fd >= 0) {
        // Every user who works in the folder opens this file for writing: it takes the folder's group
        // and that group may write it, whatever the creator's umask.
        // A setgid folder gives the group already; otherwise only a member of the group may hand the
        // file over, and a refusal leaves the creator's group (the README tells how to share a folder).
        struct stat folder = {}, file = {};
        if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0 &&
            ::fstat(m_fd, &file) == 0 && file.st_gid != folder.st_gid &&
            ::fchown(m_fd, uid_t(-1), folder.st_gid) != 0)
            qWarning("Row lock file %s keeps its creator's group", name.constData());
        ::fchmod(m_fd, 0660);
        return;
    }
    if (errno == EEXIST) m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        const bool denied = errno == EACCES || errno == EPERM || errno == EROFS;
        throw AppError(denied
                           ? QStringLiteral("Não foi possível abrir o arquivo de bloqueio %1: sem permissão "
                                            "de escrita. A pasta de dados deve pertencer ao grupo dos "
                                            "usuários que a compartilham.")
                                 .arg(path)
                           : QStringLiteral("Não foi possível abrir o arquivo de bloqueio %1.").arg(path));
    }
}

RowLockFile::~RowLockFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool RowLockFile::tryLock(qint64 offset)
{
    return setLock(m_fd, F_WRLCK, offset);
}

void RowLockFile::unlock(qint64 offset)
{
    setLock(m_fd, F_UNLCK, offset);
}

bool RowLockFile::tryLockAll()
{
    return setLock(m_fd, F_WRLCK, 0, 0);
}

void RowLockFile::unlockAll()
{
    setLock(m_fd, F_UNLCK, 0, 0);
}
