// The base of the record windows (TFrmCadastro): the Idle and Pending operation buttons.
#include "registers/Cadastro.h"

#include "core/AppError.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/dataset/Table.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds one button of the strip, with the hint serving as both tool tip and status tip. The
// caller places the button in the layout and connects it.
QPushButton* operationButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default by default. Turned off, Enter cannot click one of
    // them in place of moving the focus.
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette p = b->palette();
    // Only the Active and Inactive groups turn blue. The Disabled group keeps its own colour, so a
    // button switched off by Restaura still looks switched off.
    p.setColor(QPalette::Active, QPalette::ButtonText, Qt::blue);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::blue);
    b->setPalette(p);
    b->setMinimumSize(96, 30);
    return b;
}

} // namespace

TFrmCadastro::TFrmCadastro(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(Panel1, 1);
    layout->addWidget(Panel2);

    auto* strip = new QHBoxLayout(Panel2);
    BtIncluir = operationButton(Panel2, "BtIncluir", QStringLiteral("&Incluir"),
                                QStringLiteral("Inicia a Operação de Inclusão um registro."));
    BtAlterar = operationButton(Panel2, "BtAlterar", QStringLiteral("&Alterar"),
                                QStringLiteral("Inicia a Operação de Alteração de um Registro."));
    BtExcluir = operationButton(Panel2, "BtExcluir", QStringLiteral("&Excluir"),
                                QStringLiteral("Inicia a Operação de Exclusão de um Registro"));
    BtConfirmar = operationButton(Panel2, "BtConfirmar", QStringLiteral("&Confirmar"),
                                  QStringLiteral("Confirma a Operação iniciada."));
    // Each button its own Alt letter: Confirmar has the C.
    BtCancelar = operationButton(Panel2, "BtCancelar", QStringLiteral("Ca&ncelar"),
                                 QStringLiteral("Cancela a Operação Iniciada"));
    BtSair = operationButton(Panel2, "BtSair", QStringLiteral("&Sair"), QStringLiteral("Fecha a Tela"));
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtConfirmar, BtCancelar, BtSair})
        strip->addWidget(b);
    // The starting state is Idle. Restaura only inverts flags, so it depends on this start being
    // right; a derived window's data sources have to start disabled for the same reason.
    BtConfirmar->setEnabled(false);
    BtCancelar->setEnabled(false);

    connectGuarded(BtIncluir, &QPushButton::clicked, this, [this](bool) { BtIncluirClick(); });
    connectGuarded(BtAlterar, &QPushButton::clicked, this, [this](bool) { BtAlterarClick(); });
    connectGuarded(BtExcluir, &QPushButton::clicked, this, [this](bool) { BtExcluirClick(); });
    connectGuarded(BtConfirmar, &QPushButton::clicked, this, [this](bool) { BtConfirmarClick(); });
    connectGuarded(BtCancelar, &QPushButton::clicked, this, [this](bool) { BtCancelarClick(); });
    // close() ends in done(), as Esc and the title bar's close button do, so the refusal while
    // Pending covers all three.
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
}

TFrmCadastro::~TFrmCadastro()
{
    qApp->removeEventFilter(this);
}

QString TFrmCadastro::closeRefusedMessage()
{
    return QStringLiteral("Finalize a Operação Clicando em \"Confirmar\" ou \"Cancelar\"!");
}

// Called once when an operation starts and once when it ends. Each flag is inverted on its own:
// from Idle, Incluir goes from on to off and Confirmar from off to on, and a second call brings
// Idle back. An unpaired call would leave the window in the wrong state.
void TFrmCadastro::Restaura()
{
    for (QPushButton* b : {BtIncluir, BtAlterar, BtExcluir, BtConfirmar, BtCancelar})
        b->setEnabled(!b->isEnabled());
    for (DataSource* ds : dataSources())
        ds->setEnabled(!ds->isEnabled());
}

// The state is read from the button itself. Operacao cannot serve for this, because it keeps its
// last letter after the operation has ended.
bool TFrmCadastro::isPending() const
{
    return BtConfirmar->isEnabled();
}

void TFrmCadastro::BtIncluirClick()
{
    Restaura();
    Operacao = 'I';
    m_picked = 0;
    mainTable()->append();
    operationStarted();
}

bool TFrmCadastro::positionOnPicked(int code)
{
    // The pick came from a fresh search: reload, so that a row added by another workstation is found
    // and a row it deleted in the meantime is not.
    Table* t = mainTable();
    t->refresh();
    if (t->findKey(code)) return true;
    ui().message(
        QStringLiteral("O registro escolhido não foi encontrado. Ele pode ter sido excluído por outro "
                       "usuário da rede."));
    return false;
}

void TFrmCadastro::BtAlterarClick()
{
    const int code = pickRecord();
    // A code of 0 means nothing was picked. Either way out leaves the window Idle, since Restaura
    // has not run yet.
    if (code == 0 || !positionOnPicked(code)) return;
    // Edit first: a row locked by another workstation leaves the window Idle.
    mainTable()->edit();
    Restaura();
    Operacao = 'A';
    m_picked = code;
    operationStarted();
}

void TFrmCadastro::BtExcluirClick()
{
    const int code = pickRecord();
    if (code == 0 || !positionOnPicked(code)) return;
    // Nothing is deleted here. The row is only shown, and removal waits for BtConfirmarClick.
    Restaura();
    Operacao = 'E';
    m_picked = code;
    operationStarted();
}

bool TFrmCadastro::removeRecord()
{
    mainTable()->remove();
    return true;
}

void TFrmCadastro::checkStillPicked() const
{
    // Confirmar acts on the row that was picked and on no other.
    Table* t = mainTable();
    const QString key = t->definition().uniqueKey;
    // With no picked code, or a table without a unique key, there is nothing to compare and the
    // check passes. Otherwise, with 12 picked, a current row of 13 or no current row at all
    // throws.
    if (m_picked == 0 || key.isEmpty()) return;
    if (t->recNo() < 0 || t->fieldByName(key).asInteger() != m_picked)
        throw errors::recordDeleted(t->definition().fileName);
}

// An exception from updateRecord, the check or post leaves before cleanUp and Restaura. The
// operation then stays Pending, and the user can correct the row and confirm again, or cancel.
void TFrmCadastro::BtConfirmarClick()
{
    if (Operacao == 'I' || Operacao == 'A') {
        for (DataSource* ds : dataSources())
            ds->updateRecord();
        if (Operacao == 'A') checkStillPicked();
        mainTable()->post();
    } else if (Operacao == 'E') {
        checkStillPicked();
        if (!removeRecord()) return;
    }
    cleanUp();
    Restaura();
}

// Serves all three operations, including a deletion, for which BtExcluirClick put no row into
// edit.
void TFrmCadastro::BtCancelarClick()
{
    mainTable()->cancel();
    cleanUp();
    Restaura();
}

void TFrmCadastro::done(int result)
{
    if (isPending()) {
        ui().message(closeRefusedMessage());
        return;
    }
    QDialog::done(result);
}

// Installed on the application, so it sees the events of other windows too; the window() test
// confines it to this one. The widget test must come before the cast, because key events also pass
// through objects that are not widgets. Ctrl+Enter and Alt+Enter go through untouched.
bool TFrmCadastro::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w->window() == this &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCadastro::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window sees every key before its controls do.
    qApp->installEventFilter(this);
    if (!m_tablesOpen) {
        // Set before opening, so that hideEvent still calls closeTables after an openTables that
        // failed halfway.
        m_tablesOpen = true;
        guarded([this] { openTables(); });
    }
}

void TFrmCadastro::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. The tables
    // stay open then, since an operation may be pending on them.
    if (event->spontaneous()) return;
    qApp->removeEventFilter(this);
    if (m_tablesOpen) {
        m_tablesOpen = false;
        guarded([this] { closeTables(); });
    }
}
