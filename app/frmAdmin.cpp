// The administration window (TfrmAdm), opened with Ctrl+Shift+I behind the access code.
#include "app/frmAdmin.h"

#include "app/Pictures.h"
#include "app/ShellServices.h"
#include "data/ClientErasure.h"
#include "data/InstallationSettings.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place, int pixels,
              bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    l->setGeometry(place);
    return l;
}

} // namespace

TfrmAdm::TfrmAdm(Database& db, const InstallationSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_db(db), m_settings(settings)
{
    setObjectName(QStringLiteral("TfrmAdm"));
    setWindowTitle(QStringLiteral("Administração"));
    setFixedSize(580, 250);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* picture = new PictureBox(QStringLiteral("admin"), this);
    picture->setGeometry(16, 16, 120, 218);

    label(this, "Label1", QStringLiteral("Área Restrita"), QRect(156, 18, 400, 34), 26, true);
    label(this, "Label2", QStringLiteral("Limpar tabelas de clientes"), QRect(156, 96, 400, 20), 14, true);
    auto* hint =
        label(this, "Label3",
              QStringLiteral("Se deseja excluir todos os dados\nde registro, clique no botão ao lado."),
              QRect(156, 124, 230, 40), 12, false);
    hint->setWordWrap(false);

    Button1 = new QPushButton(QStringLiteral("Excluir todos os Clientes"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(386, 126, 180, 34);
    Button1->setAutoDefault(false);
    connectGuarded(Button1, &QPushButton::clicked, this, [this](bool) { Button1Click(); });
}

void TfrmAdm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAdm::FormShow()
{
    m_granted = false;
    Button1->setEnabled(false);
    const std::optional<QString> typed =
        ui().inputText(QStringLiteral("Código"), QStringLiteral("Digite a Senha de Acesso"), {}, true);
    if (typed && m_settings.checkAccessCode(*typed)) {
        m_granted = true;
        Button1->setEnabled(true);
        return;
    }
    ui().message(QStringLiteral("Senha incorreta. Acesso restrito para administrador."));
    requestQuit();
    // The window must not stay usable, whatever the program's end takes.
    QTimer::singleShot(0, this, [this] { reject(); });
}

void TfrmAdm::Button1Click()
{
    // The question says what will go, so that nobody empties a store by a slip.
    QString question = QStringLiteral("Tem certeza que deseja excluir todos os pacientes e seus registros?");
    const QString holdings = holdingsText(allClientsHoldings(m_db), true);
    if (!holdings.isEmpty()) question += QStringLiteral("\n\nSerão excluídos: %1.").arg(holdings);
    if (ui().message(question, Interaction::Icon::Question, Interaction::Buttons::OkCancel) !=
        Interaction::Answer::Ok)
        return;
    deleteAllClients(m_db);
    ui().message(QStringLiteral("Registros excluídos."));
}
