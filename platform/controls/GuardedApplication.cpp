#include "platform/controls/GuardedApplication.h"

#include "platform/controls/ErrorGuard.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
