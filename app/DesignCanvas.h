#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// Children placed in a fixed design space and scaled with the area the window gets.
class DesignCanvas : public QWidget
{
public:
    DesignCanvas(const QSize& designSize, QWidget* parent = nullptr);
    // Places w at `rect` of the design space; its font of `fontPixels` scales with it.
    void place(QWidget* w, const QRect& rect, int fontPixels = 0);
    QSize designSize() const { return m_design; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement
    {
        QWidget* widget;
        QRect rect;
        int fontPixels;
    };
    void layoutChildren();
    QSize m_design;
    QList<Placement> m_placements;
};
