#include "workspace/DetectionSettingsDialog.h"

#include "core/AppError.h"
#include "data/InstallationSettings.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"
#include "workspace/DetectionPreferences.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpTopic = 690;

QDoubleSpinBox* numberBox(const QString& name, double low, double high, double step, const QString& suffix,
                          QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setLocale(QLocale());
    box->setRange(low, high);
    box->setDecimals(1);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

} // namespace

DetectionSettingsDialog::DetectionSettingsDialog(InstallationSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("DetectionSettingsDialog"));
    setWindowTitle(QStringLiteral("Ajustes da Detecção"));
    setHelpContext(this, kHelpTopic);

    auto* intro = new QLabel(QStringLiteral("\"Detectar\" procura na foto os marcadores colados nos pontos "
                                            "anatômicos, o chão e o prumo. Diga como são os marcadores e o "
                                            "quadriculado da parede desta sala de fotos."),
                             this);
    intro->setWordWrap(true);

    CorMarcadores = new QComboBox(this);
    CorMarcadores->setObjectName(QStringLiteral("CorMarcadores"));
    CorMarcadores->addItems(detection::markerColourNames());
    Quadriculado = numberBox(QStringLiteral("Quadriculado"), 0, 100, 0.5, QStringLiteral(" cm"), this);
    Quadriculado->setSpecialValueText(QStringLiteral("sem quadriculado"));
    Quadriculado->setToolTip(
        QStringLiteral("O lado de um quadrado da grade da parede. Com ele a escala vem da própria foto."));
    DiametroMinimo = numberBox(QStringLiteral("DiametroMinimo"), 1, 100, 1, QStringLiteral(" mm"), this);
    DiametroMaximo = numberBox(QStringLiteral("DiametroMaximo"), 1, 100, 1, QStringLiteral(" mm"), this);

    const analysis::DetectionSettings now = detection::read(m_settings);
    CorMarcadores->setCurrentIndex(int(now.markerColour));
    Quadriculado->setValue(now.gridCm);
    DiametroMinimo->setValue(now.minMarkerMm);
    DiametroMaximo->setValue(now.maxMarkerMm);

    auto* diameters = new QHBoxLayout;
    diameters->addWidget(DiametroMinimo);
    diameters->addWidget(new QLabel(QStringLiteral("a"), this));
    diameters->addWidget(DiametroMaximo);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Cor dos marcadores:"), CorMarcadores);
    form->addRow(QStringLiteral("Tamanho do quadriculado:"), Quadriculado);
    form->addRow(QStringLiteral("Diâmetro dos marcadores:"), diameters);

    BtnGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    BtnGravar->setObjectName(QStringLiteral("BtnGravar"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    for (QPushButton* b : {BtnGravar, BtnCancelar})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnGravar);
    buttons->addWidget(BtnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    connectGuarded(BtnGravar, &QPushButton::clicked, this, [this](bool) { BtnGravarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void DetectionSettingsDialog::BtnGravarClick()
{
    analysis::DetectionSettings chosen;
    chosen.markerColour = analysis::MarkerColour(CorMarcadores->currentIndex());
    chosen.gridCm = Quadriculado->value();
    chosen.minMarkerMm = DiametroMinimo->value();
    chosen.maxMarkerMm = DiametroMaximo->value();
    try {
        detection::write(m_settings, chosen);
    } catch (const AppError& e) {
        ui().message(e.message(), Interaction::Icon::Warning);
        return;
    }
    m_settings.sync();
    accept();
}
