#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QSvgRenderer;

// The program's own pictures are SVG drawings in its resources (":/pictures/<name>.svg"), drawn
// at whatever size a window needs, so they stay sharp at every screen size.
void initPictures();
QPixmap picture(const QString& name, const QSize& size);

// A picture that fills its widget and keeps stretching with it; with `animated`, the drawing's own
// animation runs for as long as the widget is visible.
class PictureBox : public QWidget
{
public:
    explicit PictureBox(const QString& name, QWidget* parent = nullptr);
    QString pictureName() const { return m_name; }
    bool isAnimated() const;
    // For a drawing that covers every pixel of its widget: what lies behind it is not painted first.
    void setOpaque();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QSvgRenderer* m_renderer = nullptr;
};
