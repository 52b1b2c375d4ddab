#pragma once

#include "platform/controls/Clickable.h"

#include <QFrame>
#include <QLabel>

// A label that reports a click (press and release on it).
using ClickLabel = Clickable<QLabel>;

// A white tile of the main window with an icon and a caption; a click on the tile, its icon or its
// caption acts. The tiles take the focus with Tab, show it with a frame, and act on Enter or Space.
class Tile : public Clickable<QFrame>
{
public:
    static constexpr QSize kDesignSize{265, 73};
    explicit Tile(QWidget* parent = nullptr);
    // The 49 x 49 icon at the left and the centred caption, scaled with the tile.
    void setParts(QLabel* icon, QLabel* caption);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_caption = nullptr;
};
