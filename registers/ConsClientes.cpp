// The client query of the client register (TFrmConsClientes).
#include "registers/ConsClientes.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/controls/MaskEdit.h"
#include "platform/dataset/Query.h"
#include "registers/ClientSearch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmConsClientes::TFrmConsClientes(Database& db, QWidget* parent) : TFrmConsulta(parent)
{
    setObjectName(QStringLiteral("FrmConsClientes"));
    setWindowTitle(QStringLiteral("Consulta de Clientes"));
    Query1 = new Query(db, this);
    // Sets a statement without opening the query; this window opens it in BtConsultarClick.
    prepareClientSearch(*Query1);
    DsQuery = new DataSource(Query1, this);

    Label1 = new QLabel(QStringLiteral("Digite o Nome do Cliente a ser Procurado:"), this);
    EdNome = new MaskEdit(this);
    EdNome->setObjectName(QStringLiteral("EdNome"));
    EdNome->setUpperCase(true);
    EdNome->setMaxLength(40);
    Label2 = new QLabel(QStringLiteral("Dê um Dupo Click no Cliente Escolhido:"), this);
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DsQuery);
    DBGrid1->setColumns({{QStringLiteral("Nome"), QStringLiteral("Nome"), 420, true, {}}});
    DBGrid1->setGridReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* search = new QVBoxLayout;
    search->addWidget(Label1);
    search->addWidget(EdNome);
    top->addLayout(search, 1);
    // Both buttons were made and connected by the base constructor; here they are only placed.
    top->addWidget(BtConsultar, 0, Qt::AlignBottom);
    top->addWidget(BtSair, 0, Qt::AlignBottom);
    layout->addLayout(top);
    layout->addWidget(Label2);
    layout->addWidget(DBGrid1, 1);
    setFixedSize(560, 420);

    linkSearchBox(EdNome, DBGrid1, Query1);
    connect(DBGrid1, &DBGrid::dblClick, this, [this] { pickCurrent(*Query1); });
}

void TFrmConsClientes::BtConsultarClick()
{
    // Kept for searchBoxEnter, which compares it with the box to tell whether the list belongs to
    // the text now typed.
    m_searched = EdNome->text();
    runClientSearch(*Query1, *m_searched);
    if (Query1->recordCount() == 0) ui().message(QStringLiteral("Cliente não encontrado!"));
}

// Type ANA and press Enter: it searches. Enter again with ANA unchanged picks the highlighted
// client; had the text become ANAB, it would search again. When the search left no current row,
// pickHighlighted returns false and Enter repeats the search.
void TFrmConsClientes::searchBoxEnter()
{
    // Enter searches; once the list shows what was typed, Enter picks its highlighted client.
    if (m_searched && *m_searched == EdNome->text() && pickHighlighted()) return;
    BtConsultarClick();
}

// Runs at every show, so the user can type at once even when the window is reused.
void TFrmConsClientes::showEvent(QShowEvent* event)
{
    TFrmConsulta::showEvent(event);
    EdNome->setFocus(Qt::OtherFocusReason);
}

// Reached by a double-click that arrives at the dialog itself; the grid's own double-click is
// connected in the constructor. With no current row it still closes the window, with code 0.
void TFrmConsClientes::FormDblClick()
{
    pickCurrent(*Query1);
}
