// The base of the query windows (TFrmConsulta): search, exit and the pick.
#include "registers/Consulta.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/dataset/DataSet.h"
#include "registers/Pick.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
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
        // Keeps Enter from clicking a button of the dialog; Enter belongs to the search box and
        // the list.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    connectGuarded(BtConsultar, &QPushButton::clicked, this, [this](bool) { BtConsultarClick(); });
    // Leaves without emitting picked and without touching CodigoEscolhido.
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
}

// The code is stored before the signal, and the signal goes out before the window is accepted, so
// a receiver can already read CodigoEscolhido. Code 0 is accepted too: an accepted window does not
// prove that a row was chosen.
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

// Call it once the box, grid and rows exist. Only the pointers are kept, and eventFilter uses them
// for as long as the window handles keys.
void TFrmConsulta::linkSearchBox(QLineEdit* box, DBGrid* grid, DataSet* rows)
{
    m_box = box;
    m_grid = grid;
    m_rows = rows;
    box->installEventFilter(this);
    grid->installEventFilter(this);
    // The highlighted row stays plain to see while the focus is in the search box.
    QPalette p = grid->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    grid->setPalette(p);
}

// Returns false and leaves the window open when there is no current row, where pickCurrent would
// close it with code 0.
bool TFrmConsulta::pickHighlighted()
{
    if (!m_rows || !m_rows->isActive() || m_rows->recNo() < 0) return false;
    pickCurrent(*m_rows);
    return true;
}

bool TFrmConsulta::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_box || watched == m_grid)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in the list picks even when it is empty, which gives code 0. In the box the
        // derived window decides, through searchBoxEnter.
        if (enter && watched == m_grid) {
            pickCurrent(*m_rows);
            return true;
        }
        if (enter) {
            guarded([this] { searchBoxEnter(); });
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (watched == m_box) {
                // The sent event passes through this filter again, now with the grid as watched,
                // and goes on to the grid. Returning true keeps the box from handling the key as
                // well.
                QApplication::sendEvent(m_grid, event);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Sees only the double-clicks that no child control has accepted, such as those on an empty part
// of the window.
void TFrmConsulta::mouseDoubleClickEvent(QMouseEvent* event)
{
    QDialog::mouseDoubleClickEvent(event);
    guarded([this] { FormDblClick(); });
}
