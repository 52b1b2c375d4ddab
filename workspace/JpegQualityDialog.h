#pragma once

#include <QDialog>

class QSlider;
class QSpinBox;

// The saving parameters of a photograph: the JPEG quality it is stored with (1 to 100).
class JpegQualityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JpegQualityDialog(int quality, QWidget* parent = nullptr);
    int quality() const;
    QSpinBox* qualityBox() const { return m_box; }

private:
    QSlider* m_slider;
    QSpinBox* m_box;
};
