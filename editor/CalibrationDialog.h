#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// Asks the real length of the line chosen for calibrating and its unit (centimetres or millimetres).
class CalibrationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalibrationDialog(QWidget* parent = nullptr);

    QString lengthText() const;
    // ieuCENTIMETERS or ieuMILLIMETERS.
    int unit() const;

    QLineEdit* Comprimento;
    QComboBox* Unidade;
};
