#pragma once

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

// Runs `work` on a worker thread while the interface stays live; a progress window over `parent`
// appears when the work lasts more than a moment and blocks input to it meanwhile. Returns what
// `work` returns. `work` must not throw and must not touch widgets.
template <typename Work>
auto runInBackground(QWidget* parent, const QString& label, Work work) -> decltype(work())
{
    using Result = decltype(work());
    QFuture<Result> future = QtConcurrent::run(std::move(work));
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) {
        QProgressDialog progress(label, QString(), 0, 0, parent);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(400);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return future.result();
}
