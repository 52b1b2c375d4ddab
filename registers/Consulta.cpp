#include "registers/Consulta.h"

#include "platform/controls/ErrorGuard.h"
#include "registers/Pick.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

TFrmConsulta::TFrmConsulta(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    BtConsultar = new QPushButton(QStringLiteral("&Consultar"), this);
    BtConsultar->setObjectName(QStringLiteral("BtConsultar"));
    BtConsultar->setToolTip(
        QStringLiteral("Consulta dados no banco de  dados com informações dada pelo usuário."));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    BtSair->setToolTip(QStringLiteral("Fecha a Tela."));
    for (QPushButton* b : {BtConsultar, BtSair}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    connect(BtConsultar, &QPushButton::clicked, this, [this] { guarded([this] { BtConsultarClick(); }); });
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmConsulta::pick(int code)
{
    CodigoEscolhido = code;
    Q_EMIT picked(code);
    accept();
}

void TFrmConsulta::mouseDoubleClickEvent(QMouseEvent* event)
{
    QDialog::mouseDoubleClickEvent(event);
    guarded([this] { FormDblClick(); });
}
