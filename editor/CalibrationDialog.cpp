/*
 * Builds the small form that asks for a known length and its unit, and hands both back unjudged.
 * The caller runs the dialog, and after Ok reads lengthText() and unit().
 */
#include "editor/CalibrationDialog.h"

#include "platform/imageview/Measure.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CalibrationDialog::CalibrationDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalibrationDialog"));
    setWindowTitle(QStringLiteral("Calibrar"));
    auto* hint = new QLabel(QStringLiteral("Qual é o comprimento real da linha selecionada?"), this);
    hint->setWordWrap(true);
    Comprimento = new QLineEdit(this);
    Comprimento->setObjectName(QStringLiteral("Comprimento"));
    Unidade = new QComboBox(this);
    Unidade->setObjectName(QStringLiteral("Unidade"));
    // The unit's code travels as item data, so unit() depends neither on the order of the entries
    // nor on their text.
    Unidade->addItem(QStringLiteral("cm"), int(ieuCENTIMETERS));
    Unidade->addItem(QStringLiteral("mm"), int(ieuMILLIMETERS));
    auto* row = new QHBoxLayout;
    row->addWidget(Comprimento, 1);
    row->addWidget(Unidade);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(hint);
    form->addRow(QStringLiteral("Comprimento"), row);
    form->addRow(buttons);
    Comprimento->setFocus();
}

// May be empty or no number at all: Ok does not check the text. ImageEditor::CalibrarClick()
// parses it and refuses what is not above zero.
QString CalibrationDialog::lengthText() const
{
    return Comprimento->text().trimmed();
}

int CalibrationDialog::unit() const
{
    return Unidade->currentData().toInt();
}
