/*
 * Lets the user pick a JPEG quality with a slider and a number box that mirror each other. The
 * constructor links the two and then sets the starting value through the box. quality() reads the
 * box however the dialog was closed, so only the dialog's result tells a confirmed value from a
 * cancelled one.
 */
#include "workspace/JpegQualityDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

JpegQualityDialog::JpegQualityDialog(int quality, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JpegQualityDialog"));
    setWindowTitle(QStringLiteral("Parâmetros de gravação"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("A foto é guardada no exame como JPEG.\n"
                                                "Qualidade (100 guarda a foto sem perda visível):"),
                                 this));
    auto* row = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(1, 100);
    m_box = new QSpinBox(this);
    m_box->setObjectName(QStringLiteral("Quality"));
    m_box->setRange(1, 100);
    m_box->setSuffix(QStringLiteral(" %"));
    row->addWidget(m_slider, 1);
    row->addWidget(m_box);
    layout->addLayout(row);
    // No endless loop: setValue signals only on a change, so 80 goes across once and stops.
    connect(m_slider, &QSlider::valueChanged, m_box, &QSpinBox::setValue);
    connect(m_box, &QSpinBox::valueChanged, m_slider, &QSlider::setValue);
    // Set after the connections so the slider follows. Out-of-range input is pulled in: 0 becomes
    // 1, 250 becomes 100.
    m_box->setValue(std::clamp(quality, 1, 100));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setFixedWidth(360);
}

int JpegQualityDialog::quality() const
{
    return m_box->value();
}
