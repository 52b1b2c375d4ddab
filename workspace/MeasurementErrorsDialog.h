#pragma once

#include "workspace/MeasurementErrors.h"

#include <QDialog>

class InstallationSettings;
class QPushButton;
class QTableWidget;

// "Erros de Medida": the known error of each measure, which the comparison of exams takes as no change.
// One row a measure (caption, views, unit, error); the error is typed in the measure's unit. "Gravar"
// keeps them in the installation's settings; "Valores padrão" puts back the literature's.
class MeasurementErrorsDialog : public QDialog
{
public:
    MeasurementErrorsDialog(InstallationSettings& settings, QWidget* parent = nullptr);

    QTableWidget* Erros;
    QPushButton* BtnPadrao;
    QPushButton* BtnGravar;
    QPushButton* BtnCancelar;

    void BtnPadraoClick();
    void BtnGravarClick();

private:
    void fill(const MeasurementErrors& errors);

    InstallationSettings& m_settings;
};
