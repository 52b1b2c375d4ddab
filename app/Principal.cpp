#include "app/Principal.h"

#include "app/ErrorMessages.h"

TFrmPrincipal::TFrmPrincipal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmPrincipal"));
    setWindowTitle(QStringLiteral("Manutenção de Segurança - BACKUP -"));
    installErrorTranslation();
}
