// The client register window (TFrmCadPacientes): clients and their contacts.
#include "registers/CadPacientes.h"

#include "core/TextForm.h"
#include "data/Age.h"
#include "data/ClientErasure.h"
#include "data/DataStore.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/controls/MaskEdit.h"
#include "platform/dataset/Table.h"
#include "registers/ConsClientes.h"
#include "registers/Pick.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// Only the position is set, so Qt sizes the label to its text when it is first shown. The parent
// owns the label.
QLabel* caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    return l;
}

// Hands back the same pointer in its own type, so a widget can be created, placed and stored in
// its member in one expression.
template <typename W> W* place(W* w, int x, int y, int width, int height = 24)
{
    w->setGeometry(x, y, width, height);
    return w;
}

} // namespace

// The tables, their links and the data sources are made here, while the fields may wait for the
// first show. Until buildWidgets has run, the pointers to the fields, the grid and the menu are
// null, so code that can run earlier must not use them.
TFrmCadPacientes::TFrmCadPacientes(Database& db, QWidget* parent) : WidgetsMadeOnFirstShow(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmCadPacientes"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    setProperty("helpTopic", 300);
    // Alterar has the A.
    BtIncluir->setText(QStringLiteral("A&dicionar"));

    TbClientes = new Table(db, QStringLiteral("Clientes.db"), this);
    TbClientes->addLookupField(QStringLiteral("Avaliador"), QStringLiteral("CodAvaliador"),
                               QStringLiteral("Avaliador.db"), QStringLiteral("Codigo"),
                               QStringLiteral("Avaliador"), 30);
    TbTipos = new Table(db, QStringLiteral("Tipos.db"), this);
    TbAvaliador = new Table(db, QStringLiteral("Avaliador.db"), this);
    TbContatos = new Table(db, QStringLiteral("Contatos.db"), this);
    // A contact row stores only CodTipo; Tipo is looked up for display. A row with CodTipo 3 shows
    // the Tipo text of the row in Tipos.db whose Codigo is 3. This is why contactInclude tests
    // CodTipo, not Tipo, to see whether a type was chosen.
    TbContatos->addLookupField(QStringLiteral("Tipo"), QStringLiteral("CodTipo"), QStringLiteral("Tipos.db"),
                               QStringLiteral("Codigo"), QStringLiteral("Tipo"), 30);
    // The contacts follow the current client: CodCliente in the contact row is matched with Codigo
    // in the client row.
    TbContatos->setMaster(TbClientes, QStringLiteral("Codigo"), QStringLiteral("CodCliente"));
    // A new client takes its code from the counter as soon as its row exists.
    TbClientes->afterInsert = [this](DataSet& set) {
        // Contact rows can be saved while the new client is still unconfirmed, and they link to it
        // through this code, so it cannot wait until the client row is posted.
        set.fieldByName(QStringLiteral("Codigo")).setValue(nextClientCode(m_db));
    };

    DsCliente = new DataSource(TbClientes, this);
    DsContatos = new DataSource(TbContatos, this);
    // Both sources start disabled. ConfereIdade and EdNascimentoExit write to the client row only
    // while DsCliente is enabled.
    DsCliente->setEnabled(false);
    DsContatos->setEnabled(false);

    // Stays last: the widgets may be built at once, and buildWidgets binds them to the two data
    // sources above. It is called from this constructor because a virtual call made in a base
    // constructor would not reach this class's buildWidgets.
    makeWidgetsUnlessWaiting();
}

TFrmCadPacientes::~TFrmCadPacientes() = default;

// Fields and captions sit at fixed coordinates on Panel1 with no layout, so a field that is moved
// or widened needs its caption and its neighbours adjusted by hand. The widgets come first, then
// the tab order, the menu and the handlers, because each later step uses what the earlier ones
// made.
void TFrmCadPacientes::buildWidgets()
{
    QWidget* p = Panel1;
    caption(p, QStringLiteral("Codigo:"), 16, 12);
    EdCodigo = place(new DBEdit(p), 16, 30, 80);
    EdCodigo->setObjectName(QStringLiteral("EdCodigo"));
    EdCodigo->setDataSource(DsCliente, QStringLiteral("Codigo"));
    // The code comes from the counter and the contacts refer to it, so it is shown but cannot be
    // typed.
    EdCodigo->setAlwaysReadOnly(true);
    EdCodigo->setEnabled(false);

    caption(p, QStringLiteral("Nome:"), 110, 12);
    EdNome = place(new DBEdit(p), 110, 30, 380);
    EdNome->setObjectName(QStringLiteral("EdNome"));
    EdNome->setUpperCase(true);
    EdNome->setDataSource(DsCliente, QStringLiteral("Nome"));

    caption(p, QStringLiteral("Nascimento:"), 504, 12);
    EdNascimento = place(new DateMaskEdit(p), 504, 30, 100);
    EdNascimento->setObjectName(QStringLiteral("EdNascimento"));
    // Unlike the other client fields, this box has no data source: BtAlterarClick fills it from
    // Empresa, ConfereIdade writes it back, and cleanUp empties it.
    EdNascimento->setFieldName(QStringLiteral("Nascimento"));

    caption(p, QStringLiteral("Sexo:"), 16, 62);
    CbSexo = place(new DBComboBox(p), 16, 80, 140);
    CbSexo->setObjectName(QStringLiteral("CbSexo"));
    CbSexo->addItems({QStringLiteral("Masculino"), QStringLiteral("Feminino")});
    CbSexo->setDataSource(DsCliente, QStringLiteral("Sexo"));

    caption(p, QStringLiteral("Aptidão Fisica:"), 170, 62);
    CbAptidao = place(new DBComboBox(p), 170, 80, 170);
    CbAptidao->setObjectName(QStringLiteral("CbAptidao"));
    CbAptidao->addItems({QStringLiteral("Nadador"), QStringLiteral("Futebolista"), QStringLiteral("Outros")});
    CbAptidao->setDataSource(DsCliente, QStringLiteral("Pratica_Fisica"));

    caption(p, QStringLiteral("Endereço:"), 16, 112);
    EdEndereco = place(new DBEdit(p), 16, 130, 420);
    EdEndereco->setObjectName(QStringLiteral("EdEndereco"));
    EdEndereco->setUpperCase(true);
    EdEndereco->setDataSource(DsCliente, QStringLiteral("Endereco"));

    caption(p, QStringLiteral("Bairro:"), 450, 112);
    EdBairro = place(new DBEdit(p), 450, 130, 240);
    EdBairro->setObjectName(QStringLiteral("EdBairro"));
    EdBairro->setUpperCase(true);
    EdBairro->setDataSource(DsCliente, QStringLiteral("Bairro"));

    caption(p, QStringLiteral("Cidade:"), 16, 162);
    EdCidade = place(new DBEdit(p), 16, 180, 260);
    EdCidade->setObjectName(QStringLiteral("EdCidade"));
    EdCidade->setUpperCase(true);
    EdCidade->setDataSource(DsCliente, QStringLiteral("Cidade"));

    caption(p, QStringLiteral("UF:"), 290, 162);
    EdUF = place(new DBEdit(p), 290, 180, 44);
    EdUF->setObjectName(QStringLiteral("EdUF"));
    EdUF->setUpperCase(true);
    EdUF->setDataSource(DsCliente, QStringLiteral("UF"));

    caption(p, QStringLiteral("CEP:"), 348, 162);
    EdCEP = place(new DBEdit(p), 348, 180, 100);
    EdCEP->setObjectName(QStringLiteral("EdCEP"));
    EdCEP->setEditMask(QStringLiteral("99999-999;1;_"));
    EdCEP->setDataSource(DsCliente, QStringLiteral("CEP"));

    caption(p, QStringLiteral("Contatos do Cliente:"), 16, 214);
    DBGrid1 = place(new DBGrid(p), 16, 232, 530, 124);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Cadastra os contatos do cliente com a empresa."));
    DBGrid1->setDataSource(DsContatos);
    // Column 0 is the type and column 1 the contact; contactInclude selects column 0 by number.
    DBGrid1->setColumns({{QStringLiteral("Tipo"), QStringLiteral("Tipo"), 190, false, {}},
                         {QStringLiteral("Contato"), QStringLiteral("Contato"), 300, false, {}}});
    // The grid's own menu is easily missed: the same actions as buttons under it.
    BtNovoContato = place(new QPushButton(QStringLiteral("N&ovo contato"), p), 16, 362, 140, 28);
    BtNovoContato->setObjectName(QStringLiteral("BtNovoContato"));
    BtNovoContato->setToolTip(QStringLiteral("Acrescenta uma linha de contato (tecla Insert na grade)."));
    BtExcluirContato = place(new QPushButton(QStringLiteral("Excl&uir contato"), p), 164, 362, 140, 28);
    BtExcluirContato->setObjectName(QStringLiteral("BtExcluirContato"));
    BtExcluirContato->setToolTip(
        QStringLiteral("Exclui o contato escolhido na grade (Ctrl+Delete na grade)."));
    for (QPushButton* b : {BtNovoContato, BtExcluirContato}) {
        // In a dialog, Enter can press an auto-default button; these two must not add or delete a
        // contact that way.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }

    caption(p, QStringLiteral("Idade:"), 570, 214);
    EdIdade = place(new DBEdit(p), 570, 232, 60);
    EdIdade->setObjectName(QStringLiteral("EdIdade"));
    // The age is an ordinary bound field: ConfereIdade fills it, but the user can type over it,
    // and EdIdadeExit then checks what is there.
    EdIdade->setDataSource(DsCliente, QStringLiteral("Idade"));

    caption(p, QStringLiteral("Data:"), 570, 266);
    EdData = place(new DateMaskEdit(p), 570, 284, 100);
    EdData->setObjectName(QStringLiteral("EdData"));
    EdData->setFieldName(QStringLiteral("Data"));
    // The reference date is the day the program started (this window is created then); it is not
    // refreshed later, so a session that runs past midnight keeps it.
    EdData->setText(dateText(m_created));

    Panel1->setMinimumSize(710, 400);
    setFixedSize(740, 480);

    // Tab order: the operation buttons except Confirmar, the fields, the contacts, Confirmar, the age.
    QList<QWidget*> order{BtIncluir,     BtAlterar,        BtExcluir,   BtCancelar, BtSair,
                          EdNome,        EdNascimento,     CbSexo,      CbAptidao,  EdEndereco,
                          EdBairro,      EdCidade,         EdUF,        EdCEP,      DBGrid1,
                          BtNovoContato, BtExcluirContato, BtConfirmar, EdIdade,    EdData};
    // Each call links one widget to the next, so the pairs must be set in list order. The 20
    // widgets give 19 pairs, the last being EdIdade and EdData.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* include = PopupMenu1->addAction(QStringLiteral("&Incluir"));
    QAction* change = PopupMenu1->addAction(QStringLiteral("&Alterar"));
    QAction* remove = PopupMenu1->addAction(QStringLiteral("&Excluir"));
    include->setShortcut(Qt::Key_Insert);
    remove->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Delete));
    for (QAction* a : {include, change, remove}) {
        // Insert and Ctrl+Delete act only while the focus is in the grid or a cell editor inside
        // it. With the default window-wide context they would also fire while the user types in
        // the client's fields. The context refers to the widgets an action was added to, hence the
        // addAction on the grid.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid1->addAction(a);
    }
    // These handlers can raise errors, such as a row that cannot be saved, and an exception must
    // not escape from a slot into Qt's event loop, so they are connected guarded.
    connectGuarded(include, &QAction::triggered, this, [this](bool) { contactInclude(); });
    connectGuarded(change, &QAction::triggered, this, [this](bool) { contactChange(); });
    connectGuarded(remove, &QAction::triggered, this, [this](bool) { contactDelete(); });
    connectGuarded(BtNovoContato, &QPushButton::clicked, this, [this](bool) { contactInclude(); });
    connectGuarded(BtExcluirContato, &QPushButton::clicked, this, [this](bool) { contactDelete(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates. Mapping it from the grid
    // itself would shift the menu by the size of the headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    connectGuarded(EdNascimento, &MaskEdit::exited, this, [this] { EdNascimentoExit(); });
    connectGuarded(EdIdade, &MaskEdit::exited, this, [this] { EdIdadeExit(); });
    connect(DsCliente, &DataSource::dataChanged, this, [this] { followState(); });
    connect(DsContatos, &DataSource::dataChanged, this, [this] { followState(); });
    // The signals report later changes only, so the starting state is set here.
    followState();
}

QString TFrmCadPacientes::ageZeroMessage()
{
    return QStringLiteral("A Data \"Aniversário\" Informarda Não é Válida! Proceda a Correção.");
}

QString TFrmCadPacientes::ageRangeMessage()
{
    return QStringLiteral("A idade Informarda Não é Válida! Deve ser entre 6 e 100 anos.");
}

QList<DataSource*> TFrmCadPacientes::dataSources() const
{
    return {DsCliente, DsContatos};
}

int TFrmCadPacientes::pickRecord()
{
    return pickWith<TFrmConsClientes>(m_db, this);
}

// The contacts open last, after the client table they are linked to and the types their lookup
// reads. closeTables goes the opposite way.
void TFrmCadPacientes::openTables()
{
    TbClientes->open();
    TbTipos->open();
    TbAvaliador->open();
    TbContatos->open();
}

void TFrmCadPacientes::closeTables()
{
    TbContatos->close();
    TbAvaliador->close();
    TbTipos->close();
    TbClientes->close();
}

void TFrmCadPacientes::followState()
{
    // The date of birth is typed only for a row being inserted or changed; it stays empty in Idle.
    EdNascimento->setReadOnly(!DsCliente->canModify());
    BtNovoContato->setEnabled(DsContatos->isActive());
    // An active list with no rows allows adding but not deleting; recNo is negative when there is
    // no current row.
    BtExcluirContato->setEnabled(DsContatos->isActive() && TbContatos->recNo() >= 0);
}

// Contact changes reach the database before the client is confirmed, so cancelling needs this
// copy. Codigo must already hold the client's code when this runs, or the copy would be of another
// client's contacts.
void TFrmCadPacientes::operationStarted()
{
    m_contactsBefore =
        ContactSnapshot::take(m_db, TbClientes->fieldByName(QStringLiteral("Codigo")).asInteger());
}

void TFrmCadPacientes::cleanUp()
{
    // The box is not bound to the table, so closing or leaving the row does not empty it.
    EdNascimento->setText(QString());
}

void TFrmCadPacientes::BtIncluirClick()
{
    TFrmCadastro::BtIncluirClick();
    // Set after the inherited click, which creates the row, so that a new client starts with 0
    // points and not with an empty field.
    TbClientes->fieldByName(QStringLiteral("Pontos")).setValue(0);
    EdNome->setFocus(Qt::OtherFocusReason);
}

void TFrmCadPacientes::BtAlterarClick()
{
    TFrmCadastro::BtAlterarClick();
    // When the inherited click leaves no client open, there is no row to read, and the box is
    // emptied as for a client without a birth date.
    const QString birth =
        DsCliente->isActive() ? TbClientes->fieldByName(QStringLiteral("Empresa")).asString() : QString();
    if (birth.isEmpty()) {
        EdNascimento->setText(QString());
        return;
    }
    EdNascimento->setText(birth);
    // Brings the stored age up to the date in EdData as soon as the client is opened for change.
    // The box must be filled first, because ConfereIdade reads the date from it and not from the
    // table.
    ConfereIdade();
}

void TFrmCadPacientes::BtConfirmarClick()
{
    // Text still in an open cell editor is not yet in the contact row. If it cannot be committed,
    // the error skips the inherited click and the client stays unconfirmed.
    DBGrid1->commitEdit();
    TFrmCadastro::BtConfirmarClick();
}

void TFrmCadPacientes::BtCancelarClick()
{
    // The contact rows were saved as they were typed: put them back as they were before.
    TbContatos->cancel();
    // The contact row being typed is dropped first, so that it cannot be saved on top of the
    // restored ones. A client who had two contacts, lost one and gained three during the operation
    // gets the original two back.
    m_contactsBefore.restore(m_db);
    TFrmCadastro::BtCancelarClick();
    // The restore wrote through the database and not through this table, so the rows must be read
    // again.
    TbContatos->refresh();
}

bool TFrmCadPacientes::removeRecord()
{
    const int code = TbClientes->fieldByName(QStringLiteral("Codigo")).asInteger();
    const QString question = clientDeletionQuestion(
        TbClientes->fieldByName(QStringLiteral("Nome")).asString(), clientHoldings(m_db, code));
    if (ui().message(question, Interaction::Icon::Question, Interaction::Buttons::YesNo) !=
        Interaction::Answer::Yes)
        return false;
    deleteClient(m_db, code);
    // The client was deleted through the database by its code, so the table still holds the row
    // until it is refreshed.
    TbClientes->refresh();
    return true;
}

void TFrmCadPacientes::ConfereIdade()
{
    // Computed before anything is written, so an invalid date raises its error with both fields
    // untouched, even when no row is being edited. The leading :: is needed: without it the name
    // would find this method, which takes no arguments.
    const int age = ::ConfereIdade(EdNascimento->text(), EdData->text());
    if (!TbClientes->isEditing() || !DsCliente->isEnabled()) return;
    TbClientes->fieldByName(QStringLiteral("Idade")).setValue(age);
    TbClientes->fieldByName(QStringLiteral("Empresa")).setAsString(EdNascimento->text());
}

void TFrmCadPacientes::EdNascimentoExit()
{
    // Leaving the box while it is read-only must not touch the client row.
    if (EdNascimento->isReadOnly()) return;
    if (!EdNascimento->isBlank()) {
        ConfereIdade();
        return;
    }
    // No date of birth is no error: the client just has none stored; the age stays as it is.
    if (TbClientes->isEditing() && DsCliente->isEnabled())
        TbClientes->fieldByName(QStringLiteral("Empresa")).clear();
}

// Warns without undoing: the age stays in the row and only the focus moves back. Zero is tested
// first because it would also fail the range, and it sends the user to the birth date. So 0 gets
// the first message, an empty age, 5 or 101 the second, while 6 and 100 pass.
void TFrmCadPacientes::EdIdadeExit()
{
    if (!DsCliente->canModify()) return;
    const Field& idade = TbClientes->fieldByName(QStringLiteral("Idade"));
    auto refocus = [this](QWidget* w) {
        // The exit signal comes while the focus is still moving, so the focus is set on the next
        // turn of the event loop, when the move is over. Passing the widget as context drops the
        // call if the widget is destroyed first.
        QTimer::singleShot(0, w, [w] { w->setFocus(Qt::OtherFocusReason); });
    };
    if (!idade.isNull() && idade.asFloat() == 0) {
        ui().message(ageZeroMessage());
        refocus(EdNascimento);
    } else if (idade.isNull() || idade.asFloat() <= 5 || idade.asFloat() >= 101) {
        ui().message(ageRangeMessage());
        refocus(EdIdade);
    }
}

void TFrmCadPacientes::contactInclude()
{
    if (!DsContatos->isActive()) return;
    // Text still in the cell editor has to reach the row before the test below, or a row with
    // something typed would pass for an empty one.
    DBGrid1->commitEdit();
    // A new row nobody typed into yet is the row to type into.
    const bool emptyNew = TbContatos->state() == DataSet::State::Insert &&
                          TbContatos->fieldByName(QStringLiteral("CodTipo")).isNull() &&
                          TbContatos->fieldByName(QStringLiteral("Contato")).isNull();
    // Without this test, asking for a new contact twice in a row would append a second row behind
    // a blank one.
    if (!emptyNew) TbContatos->append();
    DBGrid1->setFocus(Qt::OtherFocusReason);
    DBGrid1->setSelectedIndex(0);
    // Straight into the type's list, so the new row shows what to fill in.
    DBGrid1->edit(DBGrid1->currentIndex());
}

void TFrmCadPacientes::contactChange()
{
    if (!DsContatos->isActive() || TbContatos->isEmpty()) return;
    TbContatos->edit();
}

// The row is removed as soon as the user agrees, without waiting for Confirmar; until then
// Cancelar can bring it back from the copy made in operationStarted.
void TFrmCadPacientes::contactDelete()
{
    if (!DsContatos->isActive() || TbContatos->recNo() < 0) return;
    if (ui().message(QStringLiteral("Deseja Realmente Excluir este Contato?"), Interaction::Icon::Question,
                     Interaction::Buttons::YesNo,
                     QStringLiteral("Itens do Pedido")) == Interaction::Answer::Yes)
        TbContatos->remove();
}
