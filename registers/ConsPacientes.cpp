// The client picker (TFrmConsPacientes) of the register and the workspace.
#include "registers/ConsPacientes.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/controls/MaskEdit.h"
#include "platform/dataset/Query.h"
#include "registers/CadPacientes.h"
#include "registers/ClientSearch.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A small drawing of a standing figure beside a plumb line.
QPixmap decoration()
{
    QPixmap pm(90, 120);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 102, 204), 3));
    p.drawEllipse(QPointF(45, 18), 10, 10);
    p.drawLine(QPointF(45, 28), QPointF(45, 72));
    p.drawLine(QPointF(45, 40), QPointF(25, 60));
    p.drawLine(QPointF(45, 40), QPointF(65, 60));
    p.drawLine(QPointF(45, 72), QPointF(30, 110));
    p.drawLine(QPointF(45, 72), QPointF(60, 110));
    p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    p.drawLine(QPointF(45, 2), QPointF(45, 118));
    return pm;
}

} // namespace

// The query and its data source are made at once, while the visible controls may wait for the
// first show. Until buildWidgets has run, the label, grid and search box pointers are null.
TFrmConsPacientes::TFrmConsPacientes(Database& db, QWidget* parent, std::function<void()> showRegister)
    : WidgetsMadeOnFirstShow(parent), m_db(db), m_showRegister(std::move(showRegister))
{
    setObjectName(QStringLiteral("FrmConsPacientes"));
    setWindowTitle(QStringLiteral("Consulta de Pacientes"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Query1 = new Query(db, this);
    prepareClientSearch(*Query1);
    DsQuery = new DataSource(Query1, this);

    // The query window's own search and close buttons are not used here.
    BtConsultar->hide();
    BtSair->setText(QStringLiteral("Cancelar"));
    BtSair->hide();

    // Has to come last: buildWidgets hands DsQuery to the grid and Query1 to linkSearchBox, so
    // both must exist by then.
    makeWidgetsUnlessWaiting();
}

TFrmConsPacientes::~TFrmConsPacientes() = default;

// Creates the controls, lays them out and connects them. The connections belong here and not in
// the constructor, because their senders do not exist before this.
void TFrmConsPacientes::buildWidgets()
{
    Label1 = new QLabel(QStringLiteral("Digite o nome do paciente desejado"), this);
    EdNome = new MaskEdit(this);
    EdNome->setObjectName(QStringLiteral("EdNome"));
    EdNome->setUpperCase(true);
    EdNome->setMaxLength(40);
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DsQuery);
    DBGrid1->setColumns({{QStringLiteral("Nome"), QStringLiteral("Nome"), 380, true, {}}});
    DBGrid1->setGridReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    Label2 = new QLabel(QStringLiteral("* Dê um Duplo Click no paciente desejado"), this);
    Image1 = new QLabel(this);
    Image1->setPixmap(decoration());
    Label3 = new QLabel(QStringLiteral("Paciente ainda não cadastrado?"), this);
    Label4 = new QLabel(QStringLiteral("Clique no botão abaixo para Cadastrar"), this);
    BtCadastrar = new QPushButton(QStringLiteral("Cadastrar Novo"), this);
    BtCadastrar->setObjectName(QStringLiteral("BtCadastrar"));
    BtCadastrar->setAutoDefault(false);
    BtCadastrar->setCursor(Qt::PointingHandCursor);
    QFont bold = Label1->font();
    bold.setBold(true);
    for (QLabel* l : {Label1, Label3})
        l->setFont(bold);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(EdNome, 1, 0);
    // The list spans rows 2 to 5 of the left column, beside the picture, the two labels and the
    // button, which take one row each on the right. Label2 follows in row 6.
    layout->addWidget(DBGrid1, 2, 0, 4, 1);
    layout->addWidget(Label2, 6, 0);
    layout->addWidget(Image1, 2, 1, Qt::AlignHCenter);
    layout->addWidget(Label3, 3, 1, Qt::AlignHCenter);
    layout->addWidget(Label4, 4, 1, Qt::AlignHCenter);
    layout->addWidget(BtCadastrar, 5, 1, Qt::AlignHCenter | Qt::AlignTop);
    layout->setColumnStretch(0, 1);
    // Row 5 takes the spare height. The button is aligned to its top, so it stays just under its
    // label.
    layout->setRowStretch(5, 1);
    setFixedSize(680, 440);

    linkSearchBox(EdNome, DBGrid1, Query1);
    // Any change of the text runs a new search, including a change made by code through setText.
    connectGuarded(EdNome, &QLineEdit::textChanged, this, [this](const QString&) { search(); });
    connect(DBGrid1, &DBGrid::dblClick, this, [this] { pickCurrent(*Query1); });
    connectGuarded(BtCadastrar, &QPushButton::clicked, this, [this](bool) {
        // The caller's function, when given, decides how the register is shown. Otherwise a
        // register window is made on the stack, with this picker as its parent, and lasts only for
        // the modal call.
        if (m_showRegister) {
            m_showRegister();
        } else {
            TFrmCadPacientes window(m_db, this);
            ui().execModal(window);
        }
    });
}

// Does not catch errors itself; both callers wrap it, one through connectGuarded and the other
// through guarded.
void TFrmConsPacientes::search()
{
    runClientSearch(*Query1, EdNome->text());
}

void TFrmConsPacientes::showEvent(QShowEvent* event)
{
    TFrmConsulta::showEvent(event);
    // textChanged does not fire on showing, so the list is filled here, from whatever text the box
    // holds. The guard lets the focus be set even when the search fails.
    guarded([this] { search(); });
    EdNome->setFocus(Qt::OtherFocusReason);
}

// The result of pickHighlighted is ignored: with no current row, Enter does nothing and the window
// stays open.
void TFrmConsPacientes::searchBoxEnter()
{
    // The list follows every keystroke, so Enter takes the client it highlights.
    pickHighlighted();
}

// Unlike Enter in the search box, a double-click with no current row closes the window and emits
// picked with 0.
void TFrmConsPacientes::FormDblClick()
{
    pickCurrent(*Query1);
}
