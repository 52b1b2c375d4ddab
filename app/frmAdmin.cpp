// The administration window (TfrmAdm), opened with Ctrl+Shift+I behind the access code.
#include "app/frmAdmin.h"

#include "app/Pictures.h"
#include "app/ShellServices.h"
#include "data/ClientErasure.h"
#include "data/InstallationSettings.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "workspace/MeasurementErrorsDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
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
    : WidgetsMadeOnFirstShow(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                         Qt::WindowCloseButtonHint),
      m_db(db), m_settings(settings)
{
    setObjectName(QStringLiteral("TfrmAdm"));
    setWindowTitle(QStringLiteral("Administração"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    makeWidgetsUnlessWaiting();
}

void TfrmAdm::buildWidgets()
{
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

    label(this, "Label6", QStringLiteral("Erros de medida"), QRect(156, 184, 400, 20), 14, true);
    label(this, "Label7", QStringLiteral("Diferenças menores que o erro\nnão contam na comparação."),
          QRect(156, 208, 230, 40), 12, false);
    BtnErrosMedida = new QPushButton(QStringLiteral("Erros de medida..."), this);
    BtnErrosMedida->setObjectName(QStringLiteral("BtnErrosMedida"));
    BtnErrosMedida->setGeometry(386, 210, 180, 34);
    BtnErrosMedida->setAutoDefault(false);
    BtnErrosMedida->setEnabled(false);
    connectGuarded(BtnErrosMedida, &QPushButton::clicked, this, [this](bool) { BtnErrosMedidaClick(); });

    // Below the sections above.
    constexpr int kLocks = 70;
    label(this, "Label4", QStringLiteral("Registros em uso"), QRect(156, 200 + kLocks, 400, 20), 14, true);
    const bool shared = m_db.engine() == Database::Engine::PostgreSql;
    // The list of workstations only exists on a shared server.
    setFixedSize(580, (shared ? 460 : 280) + kLocks);
    auto* lockHint =
        label(this, "Label5",
              shared ? QStringLiteral("Estações com registros em edição. Os de uma estação parada "
                                      "(desligada ou travada) podem ser liberados.")
                     : QStringLiteral("Os registros em uso são liberados quando o programa que os "
                                      "usa termina."),
              QRect(156, 224 + kLocks, 410, 34), 12, false);
    lockHint->setWordWrap(true);
    GridBloqueios = new QTableWidget(0, 4, this);
    GridBloqueios->setObjectName(QStringLiteral("GridBloqueios"));
    GridBloqueios->setHorizontalHeaderLabels({QStringLiteral("Estação"), QStringLiteral("Situação"),
                                              QStringLiteral("Parada há"), QStringLiteral("Registros")});
    GridBloqueios->setGeometry(156, 262 + kLocks, 410, 140);
    GridBloqueios->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridBloqueios->setSelectionMode(QAbstractItemView::SingleSelection);
    GridBloqueios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridBloqueios->verticalHeader()->hide();
    GridBloqueios->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    BtnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    BtnAtualizar->setObjectName(QStringLiteral("BtnAtualizar"));
    BtnAtualizar->setGeometry(276, 410 + kLocks, 140, 34);
    BtnLiberar = new QPushButton(QStringLiteral("Liberar registros"), this);
    BtnLiberar->setObjectName(QStringLiteral("BtnLiberar"));
    BtnLiberar->setGeometry(426, 410 + kLocks, 140, 34);
    for (QWidget* w : std::initializer_list<QWidget*>{GridBloqueios, BtnAtualizar, BtnLiberar}) {
        w->setVisible(shared);
        w->setEnabled(false);
    }
    BtnAtualizar->setAutoDefault(false);
    BtnLiberar->setAutoDefault(false);
    connectGuarded(BtnAtualizar, &QPushButton::clicked, this, [this](bool) { showLockSessions(); });
    connectGuarded(BtnLiberar, &QPushButton::clicked, this, [this](bool) { BtnLiberarClick(); });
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
    BtnErrosMedida->setEnabled(false);
    const std::optional<QString> typed =
        ui().inputText(QStringLiteral("Código"), QStringLiteral("Digite a Senha de Acesso"), {}, true);
    if (typed && m_settings.checkAccessCode(*typed)) {
        m_granted = true;
        Button1->setEnabled(true);
        BtnErrosMedida->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{GridBloqueios, BtnAtualizar, BtnLiberar})
            w->setEnabled(true);
        if (m_db.engine() == Database::Engine::PostgreSql) showLockSessions();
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

void TfrmAdm::BtnErrosMedidaClick()
{
    // Its own reading of the file: what another window changed meanwhile is kept.
    InstallationSettings settings(m_settings.path());
    MeasurementErrorsDialog dialog(settings, this);
    ui().execModal(dialog);
}

namespace {

QString duration(qint64 seconds)
{
    if (seconds < 60) return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600) return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

} // namespace

void TfrmAdm::showLockSessions()
{
    m_sessions = m_db.rowLockSessions();
    GridBloqueios->setRowCount(int(m_sessions.size()));
    for (int row = 0; row < m_sessions.size(); ++row) {
        const RowLockSession& s = m_sessions[row];
        const QStringList cells{s.client, s.idle ? QStringLiteral("parada") : QStringLiteral("trabalhando"),
                                s.idle ? duration(s.idleSeconds) : QString(), QString::number(s.locks)};
        for (int c = 0; c < cells.size(); ++c)
            GridBloqueios->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_sessions.isEmpty()) GridBloqueios->selectRow(0);
}

void TfrmAdm::BtnLiberarClick()
{
    const int row = GridBloqueios->currentRow();
    if (row < 0 || row >= m_sessions.size()) {
        ui().message(QStringLiteral("Selecione a estação cujos registros devem ser liberados."));
        return;
    }
    const RowLockSession session = m_sessions[row];
    // Only a session waiting for its workstation is ended: one running a statement is at work.
    if (!session.idle) {
        ui().message(
            QStringLiteral("Esta estação está trabalhando agora; seus registros não podem ser liberados."));
        return;
    }
    const QString question =
        QStringLiteral("A estação %1 está parada há %2 com %3 registro(s) em edição.\n\n"
                       "Liberar encerra a conexão dela com o servidor: o que ela não gravou se perde, e o "
                       "Aprumeta precisa ser aberto de novo nela.\n\nLiberar os registros?")
            .arg(session.client, duration(session.idleSeconds))
            .arg(session.locks);
    if (ui().message(question, Interaction::Icon::Question, Interaction::Buttons::YesNo) !=
        Interaction::Answer::Yes)
        return;
    const bool ended = m_db.endRowLockSession(session);
    showLockSessions();
    ui().message(ended ? QStringLiteral("Registros liberados.")
                       : QStringLiteral("A estação voltou a trabalhar ou já saiu; nada foi liberado."));
}
