#pragma once

#include <QWidget>

class QTimer;

// The file-copy animation of the backup's progress panel: a sheet flies from one folder to the
// other, one frame every 50 ms, 35 frames a flight.
class FileCopyAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit FileCopyAnimation(QWidget* parent = nullptr);

    static constexpr int kLastFrame = 34;

    void start();
    void stop();
    bool isRunning() const;
    int frame() const { return m_frame; }

    QSize sizeHint() const override { return QSize(272, 60); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    int m_frame = 0;
};
