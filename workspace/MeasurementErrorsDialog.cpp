/*
 * Shows the measures in a table where only the error column can be edited, and saves the errors
 * the user changed. Row n of the table is entry n of errorMeasures(), a match that filling and
 * saving both depend on. The cells hold plain text until BtnGravarClick() parses them, so
 * restoring the defaults or cancelling leaves the settings untouched.
 */
#include "workspace/MeasurementErrorsDialog.h"

#include "core/AppError.h"
#include "core/TextForm.h"
#include "data/InstallationSettings.h"
#include "exam/PostureGeometry.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kHelpTopic = 680;
constexpr int kErrorColumn = 3;

} // namespace

// The settings are held by reference and used again on saving, so they must outlive the dialog.
MeasurementErrorsDialog::MeasurementErrorsDialog(InstallationSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("MeasurementErrorsDialog"));
    setWindowTitle(QStringLiteral("Erros de Medida"));
    setHelpContext(this, kHelpTopic);
    resize(720, 560);

    auto* intro = new QLabel(
        QStringLiteral(
            "Na comparação de exames, uma diferença menor que o erro da medida aparece como \"%1\" "
            "em vez de \"melhorou\" ou \"piorou\". Digite o erro na unidade da medida. Os valores "
            "padrão vêm da literatura de fotogrametria postural (F1 mostra a fonte).")
            .arg(QString::fromUtf8(exam::kWithinMeasurementError)),
        this);
    intro->setWordWrap(true);

    Erros = new QTableWidget(int(errorMeasures().size()), 4, this);
    Erros->setObjectName(QStringLiteral("Erros"));
    Erros->setHorizontalHeaderLabels({QStringLiteral("Medida"), QStringLiteral("Vistas"),
                                      QStringLiteral("Unidade"), QStringLiteral("Erro de medida")});
    Erros->verticalHeader()->hide();
    Erros->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Lets a click or a key press start the editing; the item flags below keep it out of the first
    // three columns.
    Erros->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Erros->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Erros->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    Erros->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    Erros->horizontalHeader()->setSectionResizeMode(kErrorColumn, QHeaderView::ResizeToContents);
    Erros->setColumnWidth(1, 200);
    // Rows follow the order of errorMeasures(). Sorting the table would break this, since the
    // error cells are later found by row number alone.
    for (int row = 0; row < errorMeasures().size(); ++row) {
        const ErrorMeasure& m = errorMeasures()[row];
        const QStringList texts{m.caption, m.views.join(QStringLiteral(", ")), m.unit};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // Enabled alone, without the editable or selectable flag, makes the cell readable but
            // fixed.
            item->setFlags(Qt::ItemIsEnabled);
            item->setToolTip(texts[column]);
            Erros->setItem(row, column, item);
        }
        // Keeps the default flags, so it can be edited. It must exist before fill(), which uses
        // the item without testing for null.
        auto* error = new QTableWidgetItem;
        error->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Erros->setItem(row, kErrorColumn, error);
    }
    fill(MeasurementErrors::read(m_settings));

    BtnPadrao = new QPushButton(QStringLiteral("Valores &padrão"), this);
    BtnPadrao->setObjectName(QStringLiteral("BtnPadrao"));
    BtnPadrao->setToolTip(
        QStringLiteral("Volta todos os erros aos valores da literatura (ainda sem gravar)"));
    BtnGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    BtnGravar->setObjectName(QStringLiteral("BtnGravar"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    // Buttons in a dialog are auto-default otherwise, and Enter pressed while typing an error
    // could then click one of them.
    for (QPushButton* b : {BtnPadrao, BtnGravar, BtnCancelar})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnPadrao);
    buttons->addStretch(1);
    buttons->addWidget(BtnGravar);
    buttons->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(Erros, 1);
    layout->addLayout(buttons);

    connectGuarded(BtnPadrao, &QPushButton::clicked, this, [this](bool) { BtnPadraoClick(); });
    connectGuarded(BtnGravar, &QPushButton::clicked, this, [this](bool) { BtnGravarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Numbers are shown here and parsed in BtnGravarClick() with the helpers' default locale, whereas
// the settings are written with QLocale::c(). Changing the locale on one side only could make the
// dialog misread its own text.
void MeasurementErrorsDialog::fill(const MeasurementErrors& errors)
{
    for (int row = 0; row < errorMeasures().size(); ++row)
        Erros->item(row, kErrorColumn)->setText(numberText(errors.error(errorMeasures()[row].measure)));
}

void MeasurementErrorsDialog::BtnPadraoClick()
{
    // An empty set of errors answers with the default for each measure. What was typed in the
    // table is overwritten.
    fill(MeasurementErrors());
}

void MeasurementErrorsDialog::BtnGravarClick()
{
    // Every row is checked before anything is written: a typing slip keeps the dialog open on it. Only
    // what changed is written, so a measure never set follows the defaults of later versions.
    const MeasurementErrors stored = MeasurementErrors::read(m_settings);
    // Collects the changes apart from the settings, so the early return below drops them all.
    MeasurementErrors errors;
    for (int row = 0; row < errorMeasures().size(); ++row) {
        const ErrorMeasure& m = errorMeasures()[row];
        double value = 0;
        // The finite test also stops infinity and NaN, neither of which the comparison with zero
        // would catch.
        if (!parseNumber(Erros->item(row, kErrorColumn)->text(), &value) || !std::isfinite(value) ||
            value < 0) {
            // Moves to the faulty cell before the message, so the user returns to it. Checking
            // ends at the first such row.
            Erros->setCurrentCell(row, kErrorColumn);
            ui().message(
                QStringLiteral("O erro de medida de \"%1\" deve ser um número maior ou igual a zero, em %2.")
                    .arg(m.caption, m.unit),
                Interaction::Icon::Warning);
            return;
        }
        // Compared with the error in force, whether set or default. With 2 in force, a typed 2 is
        // skipped and 2.5 is kept. With 3 stored and a default of 2, restoring the defaults and
        // saving writes 2 as a setting.
        if (value != stored.error(m.measure)) errors.set(m.measure, value);
    }
    // Reached only when each row has passed. The file is written by sync() before the dialog
    // closes as accepted.
    errors.write(m_settings);
    m_settings.sync();
    accept();
}
