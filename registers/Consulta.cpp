// The base of the query windows (TFrmConsulta): search, exit and the pick.
#include "registers/Consulta.h"

#include "platform/controls/ErrorGuard.h"
#include "platform/dataset/DataSet.h"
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
    connectGuarded(BtConsultar, &QPushButton::clicked, this, [this](bool) { BtConsultarClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmConsulta::pick(int code)
{
    CodigoEscolhido = code;
    Q_EMIT picked(code);
    accept();
}

void TFrmConsulta::pickCurrent(const DataSet& rows)
{
    int code = 0;
    // A row that cannot be read is reported; the window still closes, with nothing picked.
    guarded([&] {
        if (rows.isActive() && rows.recNo() >= 0)
            code = rows.fieldByName(QStringLiteral("Codigo")).asInteger();
    });
    pick(code);
}

void TFrmConsulta::mouseDoubleClickEvent(QMouseEvent* event)
{
    QDialog::mouseDoubleClickEvent(event);
    guarded([this] { FormDblClick(); });
}
