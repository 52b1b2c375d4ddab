#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

// What the writing workstation of the load tests commits, so a test can tell whether a copy holds a
// state that was really committed. Step k is one transaction: client k, and the two photographs of
// step k (Controle = k, a different picture for each view). Photographs older than the last
// kPhotoSteps steps are deleted in the same transaction, so the store keeps its size while it changes.
// Like a person at a workstation, the writer pauses between steps: one that never paused would keep
// a rollback-journal store locked for writing nearly all the time and starve every reader.
namespace loadwriter {

inline constexpr int kPhotoSize = 256 * 1024;
inline constexpr int kViews = 2;
inline constexpr int kPhotoSteps = 16;
inline constexpr int kPauseMs = 10;

inline QByteArray photo(int step, int view)
{
    QByteArray bytes(kPhotoSize, Qt::Uninitialized);
    QRandomGenerator(quint32(step * kViews + view))
        .fillRange(reinterpret_cast<quint32*>(bytes.data()), kPhotoSize / 4);
    return bytes;
}

inline QString clientName(int step)
{
    return QStringLiteral("CLIENTE %1").arg(step);
}

// The oldest step whose photographs are kept once step k is committed.
inline int firstPhotoStep(int step)
{
    return qMax(1, step - kPhotoSteps + 1);
}

} // namespace loadwriter
