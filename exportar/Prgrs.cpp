// The export tool's progress window (TFPrgrs).
#include "exportar/Prgrs.h"

#include <QLabel>
#include <QProgressBar>

TFPrgrs::TFPrgrs(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Accion(new QLabel(QStringLiteral("Página..."), this)), PB(new QProgressBar(this))
{
    setObjectName(QStringLiteral("FPrgrs"));
    setWindowTitle(QStringLiteral("Exportando..."));
    setFixedSize(265, 84);
    Accion->setObjectName(QStringLiteral("Accion"));
    Accion->move(87, 21);
    Accion->resize(170, 16);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setGeometry(15, 42, 235, 16);
    PB->setTextVisible(false);
}
