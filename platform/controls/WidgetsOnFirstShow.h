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

// The base of a window that can wait with its widgets. Its constructor makes what has no widgets
// (data sets, timers) and ends with makeWidgetsUnlessWaiting(); buildWidgets() makes the rest, once.
template <typename Window> class WidgetsMadeOnFirstShow : public Window
{
public:
    using Window::Window;

    void setVisible(bool visible) override
    {
        if (visible) makeWidgets();
        Window::setVisible(visible);
    }

protected:
    virtual void buildWidgets() = 0;

    void makeWidgetsUnlessWaiting()
    {
        m_waited = WidgetsOnFirstShow::active();
        if (!m_waited) makeWidgets();
    }
    // Whether the widgets waited for the first showing.
    bool widgetsWaited() const { return m_waited; }

private:
    void makeWidgets()
    {
        if (m_made) return;
        m_made = true;
        buildWidgets();
    }

    bool m_made = false;
    bool m_waited = false;
};
