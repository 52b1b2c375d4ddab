#pragma once

#include <QMargins>
#include <QRect>

class QObject;

// Where a window of `size` placed at `place` goes so that it and its frame lie inside `room`: no
// larger than the room less the frame, and moved in as little as it takes.
QRect fitIntoRoom(QRect place, QMargins frame, const QRect& room);

// From now on every window the program shows (its own and Qt's dialogs) opens inside the free area
// of its screen: a window designed for a large monitor does not reach under the task bar or off the
// screen of a small laptop. Maximised and full-screen windows are the screen's already.
void keepWindowsOnScreen(QObject* application);
