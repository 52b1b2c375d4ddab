#pragma once

// While one lives, a window made that supports it creates its data sets only and its widgets when it
// is first shown. For the program's start-up, where the windows after the main one are shown only
// from it and nothing looks into them before; a window made anywhere else is made whole at once.
class WidgetsOnFirstShow
{
public:
    WidgetsOnFirstShow();
    ~WidgetsOnFirstShow();
    WidgetsOnFirstShow(const WidgetsOnFirstShow&) = delete;
    WidgetsOnFirstShow& operator=(const WidgetsOnFirstShow&) = delete;

    // Whether a window made now waits with its widgets.
    static bool active();
};
