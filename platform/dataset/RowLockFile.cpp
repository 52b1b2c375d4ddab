#include "platform/dataset/RowLockFile.h"

#include "core/AppError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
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
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw AppError(QStringLiteral("Não foi possível abrir o arquivo de bloqueio %1.").arg(path));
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
