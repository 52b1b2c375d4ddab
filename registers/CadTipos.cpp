// The contact types window (TFrmCadTipos).
#include "registers/CadTipos.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/dataset/Table.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user list, add, rename and delete contact types in a grid. The grid and the navigator
// both work on TbTipos through DsTipos, and the table is open only from the window's show to its
// hide. During that time a filter on the whole application turns Enter and typed characters into
// moves through the grid, with m_pastEnd and m_pastEndRow remembering an attempt to go past the
// last row. Every way of closing passes through saveTyped first, so a row being typed is posted,
// or dropped if it is new and has no name.
TFrmCadTipos::TFrmCadTipos(Database& db, QWidget* parent) : WidgetsMadeOnFirstShow(parent)
{
    setObjectName(QStringLiteral("FrmCadTipos"));
    setWindowTitle(QStringLiteral("Cadastro de Tipos de Contatos"));
    setProperty("helpTopic", 500);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    TbTipos = new Table(db, QStringLiteral("Tipos.db"), this);
    DsTipos = new DataSource(TbTipos, this);
    // The mark holds only for the row where it was set. If it was set on row 4, moving to row 3
    // clears it, while a signal that leaves row 4 current keeps it.
    connect(TbTipos, &DataSet::currentChanged, this, [this] {
        if (TbTipos->recNo() != m_pastEndRow) m_pastEnd = false;
    });
    makeWidgetsUnlessWaiting();
}

void TFrmCadTipos::buildWidgets()
{
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DsTipos);
    // The key handling and BtIncluirClick address the columns by number, 0 for Codigo and 1 for
    // Tipo, so a change of order here must be made there too.
    DBGrid1->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Codigo"), 70, true, codeColor()},
                         {QStringLiteral("Tipo"), QStringLiteral("Tipo"), 260, false, {}}});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    DBNavigator1 = new DBNavigator(Panel1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DsTipos);
    DBNavigator1->setHints({QStringLiteral("Primeiro Registro"), QStringLiteral("Registro Anterior"),
                            QStringLiteral("Próximo Registro"), QStringLiteral("Último Registro")});
    BtIncluir = new QPushButton(QStringLiteral("&Incluir"), Panel1);
    BtIncluir->setObjectName(QStringLiteral("BtIncluir"));
    BtIncluir->setToolTip(QStringLiteral("Acrescenta um tipo de contato"));
    BtExcluir = new QPushButton(QStringLiteral("&Excluir"), Panel1);
    BtExcluir->setObjectName(QStringLiteral("BtExcluir"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), Panel1);
    BtSair->setObjectName(QStringLiteral("BtSair"));
    BtSair->setToolTip(QStringLiteral("Fecha a Tela"));
    for (QPushButton* b : {BtIncluir, BtExcluir, BtSair}) {
        // In a dialog, Enter can press an auto-default button; here Enter belongs to the grid.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    auto* strip = new QHBoxLayout(Panel1);
    strip->addWidget(DBNavigator1);
    strip->addStretch(1);
    strip->addWidget(BtIncluir);
    strip->addWidget(BtExcluir);
    strip->addWidget(BtSair);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1);
    setFixedSize(420, 360);

    connectGuarded(BtIncluir, &QPushButton::clicked, this, [this](bool) { BtIncluirClick(); });
    connectGuarded(BtExcluir, &QPushButton::clicked, this, [this](bool) { BtExcluirClick(); });
    // A row that cannot be saved keeps the window open.
    connectGuarded(BtSair, &QPushButton::clicked, this, [this](bool) {
        saveTyped();
        // This leads to done, which calls saveTyped again; the row is already posted or cancelled
        // by then, so the second call changes nothing.
        accept();
    });
}

TFrmCadTipos::~TFrmCadTipos()
{
    // A window destroyed while shown no longer reaches this class's hideEvent, so the filter is
    // taken off here too. Removing one that is not installed does nothing.
    qApp->removeEventFilter(this);
}

QColor TFrmCadTipos::codeColor()
{
    return QColor(223, 221, 138);
}

// True when Enter in the name column should give a new row: the table is empty, a new row is being
// typed, or an earlier Enter already failed to move past this row.
bool TFrmCadTipos::atEnd() const
{
    return TbTipos->isEmpty() || TbTipos->state() == DataSet::State::Insert ||
           (m_pastEnd && TbTipos->recNo() == m_pastEndRow);
}

// Enter goes from the code to the name, then to the code of the next row. Past the last row it
// takes a second round: with row 4 last, Enter in the name marks the end and returns to the code,
// the next Enter goes to the name, and the one after that appends a row.
void TFrmCadTipos::DBGrid1KeyEnter()
{
    DBGrid1->commitEdit();
    if (DBGrid1->selectedIndex() == 1) {
        if (atEnd()) {
            // A new row nobody typed into stays the new row.
            const bool emptyNew = TbTipos->state() == DataSet::State::Insert &&
                                  TbTipos->fieldByName(QStringLiteral("Tipo")).isNull();
            if (!emptyNew) TbTipos->append();
        } else {
            const int before = TbTipos->recNo();
            TbTipos->next();
            // An unchanged row number after next is how the last row is recognised.
            if (TbTipos->recNo() == before) {
                m_pastEnd = true;
                m_pastEndRow = before;
            }
        }
        DBGrid1->setSelectedIndex(0);
    } else {
        DBGrid1->setSelectedIndex(DBGrid1->selectedIndex() + 1);
    }
}

// Runs before the grid gets the typed character: an empty table needs a row to hold it, and the
// name column must be current for the grid to open that cell.
void TFrmCadTipos::typingStarts()
{
    if (TbTipos->isEmpty()) TbTipos->append();
    DBGrid1->setSelectedIndex(1);
}

void TFrmCadTipos::BtIncluirClick()
{
    DBGrid1->commitEdit();
    const bool emptyNew =
        TbTipos->state() == DataSet::State::Insert && TbTipos->fieldByName(QStringLiteral("Tipo")).isNull();
    // A new row that still has no name is used again, so repeated clicks do not pile up blank
    // rows.
    if (!emptyNew) TbTipos->append();
    DBGrid1->setFocus(Qt::OtherFocusReason);
    DBGrid1->setSelectedIndex(1);
    DBGrid1->edit(DBGrid1->currentIndex());
}

void TFrmCadTipos::BtExcluirClick()
{
    // Ends any open cell editor before the row under it can be removed.
    DBGrid1->commitEdit();
    if (TbTipos->isEmpty()) return;
    if (ui().message(QStringLiteral("Deseja Realmente Excluir esse Tipo de Contato?"),
                     Interaction::Icon::Question, Interaction::Buttons::YesNo,
                     QStringLiteral("Tipos de Contato")) == Interaction::Answer::Yes)
        TbTipos->remove();
}

// The cell is committed first, since the name may exist only in the editor. Only a new row without
// a name is dropped; an existing row whose name was emptied is still posted. A failed post raises
// its error to the caller, which then does not close the window.
void TFrmCadTipos::saveTyped()
{
    DBGrid1->commitEdit();
    if (!TbTipos->isEditing()) return;
    if (TbTipos->state() == DataSet::State::Insert && TbTipos->fieldByName(QStringLiteral("Tipo")).isNull())
        TbTipos->cancel();
    else
        TbTipos->post();
}

// QDialog brings accept, reject, Esc and the close box here, so one override covers them all.
void TFrmCadTipos::done(int result)
{
    // However the window is closed, the row being typed is saved; a failed save keeps it open.
    if (!guarded([this] { saveTyped(); })) return;
    QDialog::done(result);
}

bool TFrmCadTipos::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application also sees keys sent to the native window object, which is not a
    // widget; this test makes the cast below valid.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The filter sees the keys of the whole program, so Enter is taken only from the grid or
        // something inside it, such as a cell editor. Returning true keeps them from handling it
        // as well.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (w == DBGrid1 || DBGrid1->isAncestorOf(w))) {
            guarded([this] { DBGrid1KeyEnter(); });
            return true;
        }
        // A character typed on the grid itself (not in a cell being edited) starts a name; the grid
        // then opens the name cell with it.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Arrows and similar keys carry no printable text and are left out. The character is not
        // consumed: it goes on to the grid after typingStarts has chosen the cell.
        if (w == DBGrid1 && !text.isEmpty() && text.at(0).isPrint() &&
            (TbTipos->isEmpty() || DBGrid1->selectedIndex() == 0))
            guarded([this] { typingStarts(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCadTipos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The cell editors are made and destroyed by the grid; their keys are seen here first.
    qApp->installEventFilter(this);
    // Restoring a minimised window also sends a show event, and the flag keeps the table from
    // being opened a second time.
    if (!m_open) {
        m_open = true;
        guarded([this] { TbTipos->open(); });
    }
}

void TFrmCadTipos::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising hides the window spontaneously; the table and the filter then stay as they are.
    if (event->spontaneous()) return;
    qApp->removeEventFilter(this);
    if (m_open) {
        m_open = false;
        // When the window closes through done, the typed row was saved before this point, so no
        // edit is pending when the table closes.
        guarded([this] { TbTipos->close(); });
    }
}
