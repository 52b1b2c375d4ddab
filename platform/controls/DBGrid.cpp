/*
 * Shows the records of a DataSource in a table, edits them in place and moves between them.
 * DataSetModel turns the source's signals into model signals and keeps the row count it last
 * announced; cell values are read from the set on demand. The current row travels both ways:
 * followDataSet moves the grid to the set's record, rowChosen moves the set to the row picked, and
 * m_following stops the first from triggering the second. Cell edits go from DataSetDelegate
 * through setData into the field. DBNavigator moves a source's set with four buttons.
 */
#include "platform/controls/DBGrid.h"

#include "core/TextForm.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/dataset/DataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

// ---- DataSetModel --------------------------------------------------------------------------------

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSource(DataSource* source)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, [this] { reload(); });
        connect(source, &DataSource::fieldChanged, this, [this](const QString& name) { fieldChanged(name); });
    }
    reload();
}

void DataSetModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

DataSet* DataSetModel::activeSet() const
{
    return m_source && m_source->isActive() ? m_source->dataSet() : nullptr;
}

// A changed record count, say 5 to 6, needs a full reset; with the same count the cells are only
// reported as changed, which keeps the view's selection. synced goes out in both cases, because
// the current record may have moved while the count stayed the same.
void DataSetModel::reload()
{
    DataSet* set = activeSet();
    const int rows = set ? set->recordCount() : 0;
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, int(m_columns.size()) - 1));
        // The row indicator lives in the vertical header, which dataChanged does not repaint.
        Q_EMIT headerDataChanged(Qt::Vertical, 0, rows - 1);
    }
    Q_EMIT synced();
}

// Repaints the whole current row whatever the name, so columns that depend on the changed field
// are refreshed too. A record number beyond m_rows is a row the view has not been told of yet, and
// is left to reload.
void DataSetModel::fieldChanged(const QString&)
{
    DataSet* set = activeSet();
    if (!set || set->recNo() < 0 || set->recNo() >= m_rows) return;
    Q_EMIT dataChanged(index(set->recNo(), 0), index(set->recNo(), int(m_columns.size()) - 1));
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    DataSet* set = activeSet();
    // Checked against the live count, not m_rows: the set may have lost records before reload
    // tells the view.
    if (!set || !index.isValid() || index.row() >= set->recordCount()) return {};
    const GridColumn& col = m_columns[index.column()];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const Field* f = set->findField(col.field);
        if (!f) return {};
        const QVariant v = set->valueAt(index.row(), col.field);
        if (v.isNull() || !v.isValid()) return QString();
        switch (f->type()) {
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::AutoInc:
            // A lookup is shown as it stands, even if the field has a numeric type.
            return f->isLookup() ? v.toString() : numberText(v);
        case FieldType::Date:
            return dateText(v.toDate());
        case FieldType::Blob:
            return QString();
        default:
            return v.toString();
        }
    }
    if (role == Qt::BackgroundRole && col.color.isValid()) return col.color;
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns.size() ? m_columns[section].title : QVariant();
    // The row indicator: the current row, marked "*" while it is being inserted.
    DataSet* set = activeSet();
    if (!set || set->recNo() != section) return QString();
    if (set->state() == DataSet::State::Insert) return QStringLiteral("*");
    if (set->state() == DataSet::State::Edit) return QStringLiteral("I");
    return QStringLiteral("\u25B6");
}

// A cell is editable only if the model, its column and the source all allow it.
Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_readOnly && !m_columns[index.column()].readOnly && activeSet())
        f |= Qt::ItemIsEditable;
    return f;
}

// The set first moves to the edited row, so the value goes into that record; the move can post the
// record left behind. guarded's result tells the view whether the write succeeded, and an
// unchanged cell counts as success.
bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    DataSet* set = activeSet();
    if (!set || role != Qt::EditRole || !index.isValid()) return false;
    const GridColumn col = m_columns[index.column()];
    return guarded([&] {
        if (set->recNo() != index.row()) set->setRecNo(index.row());
        Field& f = set->fieldByName(col.field);
        if (!set->isEditing()) {
            // An unchanged cell does not start an edit.
            if (f.asString() == value.toString()) return;
            set->edit();
        }
        f.setAsString(value.toString());
    });
}

// ---- DBGrid --------------------------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setModel(m_model);
    setItemDelegate(new DataSetDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(m_model, &DataSetModel::synced, this, [this] { followDataSet(); });
    // setColumns resets the model without emitting synced, so the reset itself must also bring the
    // current row back.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followDataSet(); });
    // Has to follow setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& c, const QModelIndex& p) { rowChosen(c, p); });
}

void DBGrid::setDataSource(DataSource* source)
{
    m_model->setDataSource(source);
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
}

// The model's flag refuses edits and the triggers keep an editor from opening. The triggers
// restored here must match those set in the constructor.
void DBGrid::setGridReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

int DBGrid::selectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : m_column;
}

// Clamps to the columns present: with 4 columns, 9 becomes 3, and with none the result is 0.
// m_following is held during the move so that choosing a column does not move the set.
void DBGrid::setSelectedIndex(int column)
{
    // The column is kept also while there are no rows, for the first row to come.
    m_column = std::clamp(column, 0, std::max(0, m_model->columnCount() - 1));
    if (m_model->rowCount() == 0) return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    m_following = true;
    setCurrentIndex(m_model->index(row, m_column));
    m_following = false;
}

// Writes an open cell editor's value without waiting for it to lose focus. The editor is found
// through the current index or, failing that, the focused child. Item editors are direct children
// of the viewport, which is where the climb stops; if it never meets the viewport, nothing is
// committed.
void DBGrid::commitEdit()
{
    if (state() != QAbstractItemView::EditingState) return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) editor = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    // The editor may be a child of a combo box's line edit: climb to the item editor itself.
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor) return;
    // Committing comes first, since it reads the value from the editor that closeEditor then
    // releases.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT dblClick();
}

// Carries the set's record number to the grid, keeping the column. It returns early if the row
// already matches, so the second call after a reload that resets the model (modelReset, then
// synced) does nothing.
void DBGrid::followDataSet()
{
    DataSource* src = m_model->dataSource();
    if (!src || !src->isActive() || m_model->rowCount() == 0) return;
    const int row = src->dataSet()->recNo();
    if (row < 0 || row >= m_model->rowCount()) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : m_column;
    if (currentIndex().row() == row) return;
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

// Steps along the same row only update m_column; a new row moves the set, which may refuse.
void DBGrid::rowChosen(const QModelIndex& current, const QModelIndex& previous)
{
    if (current.isValid()) m_column = current.column();
    if (m_following || !current.isValid() || current.row() == previous.row()) return;
    DataSource* src = m_model->dataSource();
    if (!src || !src->isActive()) return;
    DataSet* set = src->dataSet();
    if (set->recNo() == current.row()) return;
    // Leaving a row posts it; a failed post keeps the grid on it.
    if (!guarded([&] { set->setRecNo(current.row()); })) followDataSet();
    // Even a successful move may end on another record number, for instance if posting reorders
    // the set, so the grid is placed on the number the set reports.
    if (set->recNo() != current.row()) {
        m_following = true;
        setCurrentIndex(m_model->index(set->recNo(), current.column()));
        m_following = false;
    }
}

// ---- DataSetDelegate -----------------------------------------------------------------------------

QWidget* DataSetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DataSetModel*>(index.model());
    DataSet* set = model && model->dataSource() ? model->dataSource()->dataSet() : nullptr;
    if (!set) return QStyledItemDelegate::createEditor(parent, option, index);
    const Field* f = set->findField(model->columns()[index.column()].field);
    // A lookup is chosen from a list that takes no free text. A failed refresh does not stop the
    // list from opening.
    if (f && f->isLookup()) {
        // Entries added meanwhile (another window, another workstation) are offered too.
        guarded([set] { set->refreshLookups(); });
        auto* combo = new QComboBox(parent);
        combo->addItems(set->lookupChoices(f->name()));
        return combo;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor);
        line && f && f->type() == FieldType::String && f->def().size > 0)
        line->setMaxLength(f->def().size);
    return editor;
}

void DataSetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DataSetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // findText gives -1 for a value missing from the choices. Nothing is written then, so
        // opening and closing the editor keeps that value.
        if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- DBNavigator ---------------------------------------------------------------------------------

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const char* glyphs[4] = {"|\u25C0", "\u25C0", "\u25B6", "\u25B6|"};
    const char* names[4] = {"nbFirst", "nbPrior", "nbNext", "nbLast"};
    // The index ties glyph, name and action together, so both arrays must keep the order of the
    // switch below.
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setText(QString::fromUtf8(glyphs[i]));
        m_buttons[i]->setObjectName(QLatin1String(names[i]));
        m_buttons[i]->setMinimumSize(28, 25);
        // A click leaves the focus in the control being edited, so no focus-out commit runs; a
        // DBEdit's typing then depends on the commit callback it gave to bindControl.
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(m_buttons[i]);
        connect(m_buttons[i], &QToolButton::clicked, this, [this, i] {
            guarded([&] {
                if (!m_source || !m_source->isActive()) return;
                DataSet* set = m_source->dataSet();
                switch (i) {
                case 0:
                    set->first();
                    break;
                case 1:
                    set->prior();
                    break;
                case 2:
                    set->next();
                    break;
                default:
                    set->last();
                    break;
                }
            });
        });
    }
    refresh();
}

void DBNavigator::setDataSource(DataSource* source)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) connect(source, &DataSource::dataChanged, this, [this] { refresh(); });
    refresh();
}

void DBNavigator::setHints(const QStringList& hints)
{
    // Fewer than 4 hints leave the remaining tooltips as they are; extra ones are ignored.
    for (int i = 0; i < 4 && i < hints.size(); ++i)
        m_buttons[i]->setToolTip(hints[i]);
}

void DBNavigator::refresh()
{
    // The buttons stay enabled on the first and last record too; only an absent or inactive source
    // disables them.
    const bool active = m_source && m_source->isActive();
    for (QToolButton* b : m_buttons)
        b->setEnabled(active);
}
