/*
 * Sends event deliveries through guarded(); result starts as false, so an event whose handler
 * throws is reported to Qt as not handled.
 */
#include "platform/controls/GuardedApplication.h"

#include "platform/controls/ErrorGuard.h"
#include "platform/controls/ScreenFit.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    keepWindowsOnScreen(this);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
