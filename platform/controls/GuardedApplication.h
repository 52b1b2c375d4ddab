#pragma once

#include <QApplication>

// The application object of both programs. It is the last line of defence: an error that escapes an
// event handler without going through guarded() is reported here instead of unwinding through Qt's
// event loop. And every window it shows opens inside the free area of its screen.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
