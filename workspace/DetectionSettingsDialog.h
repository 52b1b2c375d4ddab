#pragma once

#include <QDialog>

class InstallationSettings;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

// "Ajustes da Detecção": what "Detectar" looks for on this workstation's photographs: the markers'
// colour, the wall grid's square and the markers' diameter range. "Gravar" keeps them in the
// installation's settings.
class DetectionSettingsDialog : public QDialog
{
public:
    DetectionSettingsDialog(InstallationSettings& settings, QWidget* parent = nullptr);

    QComboBox* CorMarcadores;
    QDoubleSpinBox* Quadriculado;
    QDoubleSpinBox* DiametroMinimo;
    QDoubleSpinBox* DiametroMaximo;
    QPushButton* BtnGravar;
    QPushButton* BtnCancelar;

    void BtnGravarClick();

private:
    InstallationSettings& m_settings;
};
