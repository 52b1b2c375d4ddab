#pragma once

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>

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

// Like runInBackground, for work the user may stop: a progress window with the percentage `work`
// reports and "Cancelar" shows at once, and input elsewhere waits. `work` is called with a
// `bool(int percent)` callback to report through, which returns false once the user has cancelled;
// `work` is then expected to return early. Returns what `work` returns.
template <typename Work>
auto runCancellable(QWidget* parent, const QString& label, Work work)
    -> decltype(work(std::function<bool(int)>{}))
{
    using Result = decltype(work(std::function<bool(int)>{}));
    std::atomic<int> percent{0};
    std::atomic<bool> cancelled{false};
    const std::function<bool(int)> report = [&percent, &cancelled](int done) {
        percent = done;
        return !cancelled.load();
    };
    QProgressDialog progress(label, QStringLiteral("Cancelar"), 0, 100, parent);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // "Cancelar", Esc and closing the window all stop the work.
    const auto cancel = [&] {
        cancelled = true;
        progress.setLabelText(QStringLiteral("Cancelando..."));
    };
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, cancel);
    QObject::connect(&progress, &QDialog::rejected, &progress, cancel);
    QFuture<Result> future = QtConcurrent::run([&work, &report] { return work(report); });
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] {
        if (!cancelled) progress.setValue(percent.load());
    });
    watcher.setFuture(future);
    if (!future.isFinished()) {
        progress.show();
        tick.start(50);
        loop.exec();
    }
    return future.result();
}
