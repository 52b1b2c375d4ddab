#pragma once

#include <QApplication>

// The last line of defence: an error that escapes an event handler without going through guarded()
// is reported here instead of unwinding through Qt's event loop.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
