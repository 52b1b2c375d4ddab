/*
 * Pulls a window that is being shown into the free area of its screen. keepWindowsOnScreen() puts
 * one filter on the application object, which sees the events of the program's objects; on a Show
 * event fit() measures or estimates the frame, lets fitIntoRoom() work out the place, then resizes
 * before it moves.
 */
#include "platform/controls/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

QRect fitIntoRoom(QRect place, QMargins frame, const QRect& room)
{
    const QRect inner = room.marginsRemoved(frame);
    place.setSize(place.size().boundedTo(inner.size()));
    // QRect::right() is left + width - 1, hence the + 1: with inner from 0 to 1919 and a width of
    // 800, the largest left is 1120. The size is bounded first so that the upper limit does not
    // fall below the lower one, which std::clamp requires.
    place.moveLeft(std::clamp(place.left(), inner.left(), inner.right() - place.width() + 1));
    place.moveTop(std::clamp(place.top(), inner.top(), inner.bottom() - place.height() + 1));
    return place;
}

namespace {

class ScreenFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A spontaneous Show comes from the window system, as when a minimised window returns;
        // such a window keeps its place.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType())
            fit(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void fit(QWidget* w)
    {
        if (!w->isWindow() || w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            return;
        QScreen* screen = w->screen();
        if (!screen) return;
        // Before the window manager has framed it, the frame is what a title bar and borders take.
        QMargins frame(w->geometry().left() - w->frameGeometry().left(),
                       w->geometry().top() - w->frameGeometry().top(),
                       w->frameGeometry().right() - w->geometry().right(),
                       w->frameGeometry().bottom() - w->geometry().bottom());
        if (frame.isNull()) {
            const int border = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            // A title bar of 24 and a border of 1 give 25 on top and 1 on the other sides.
            frame = QMargins(border, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + border,
                             border, border);
        }
        const QRect fitted = fitIntoRoom(w->geometry(), frame, screen->availableGeometry());
        if (fitted.size() != w->size()) w->resize(fitted.size().expandedTo(w->minimumSize()));
        // move() places the frame.
        const QPoint framePlace = fitted.topLeft() - QPoint(frame.left(), frame.top());
        if (framePlace != w->pos()) w->move(framePlace);
    }
};

} // namespace

void keepWindowsOnScreen(QObject* application)
{
    application->installEventFilter(new ScreenFit(application));
}
