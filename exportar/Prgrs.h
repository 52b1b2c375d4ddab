// The export tool's progress window (TFPrgrs).
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The progress window of an export: a label and a bar, no border buttons.
class TFPrgrs : public QDialog
{
    Q_OBJECT

public:
    explicit TFPrgrs(QWidget* parent = nullptr);

    QLabel* Accion;
    QProgressBar* PB;
};
