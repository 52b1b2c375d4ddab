#pragma once

#include "platform/controls/DataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class DataSet;
class QToolButton;

struct GridColumn
{
    QString field;
    QString title;
    int width = 100;
    bool readOnly = false;
    QColor color; // cell background; invalid: the grid's own
};

// The rows of a data source as a table model. Rows are the data set's rows; editing a cell puts the
// row in edit state (or changes the row being inserted), and errors go to the error handler.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

Q_SIGNALS:
    // The data set moved, changed its row count or state: the view follows its current row.
    void synced();

private:
    DataSet* activeSet() const;
    void reload();
    void fieldChanged(const QString& name);

    QPointer<DataSource> m_source;
    QList<GridColumn> m_columns;
    int m_rows = 0;
    bool m_readOnly = false;
};

// A grid over a data source: its current row is the data set's current row; in-place editing;
// lookup columns offer the lookup's entries. Shows nothing while its source is disabled.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_model->dataSource(); }
    void setColumns(const QList<GridColumn>& columns);
    DataSetModel* dataModel() const { return m_model; }
    // Not editable: rows are only browsed and picked.
    void setGridReadOnly(bool readOnly);

    // The current column (0-based) and making another one current.
    int selectedIndex() const;
    void setSelectedIndex(int column);
    // Writes an open cell editor into the record and closes it.
    void commitEdit();

Q_SIGNALS:
    // A double-click anywhere in the grid, on a row or not.
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void followDataSet();
    void rowChosen(const QModelIndex& current, const QModelIndex& previous);

    DataSetModel* m_model;
    bool m_following = false;
    int m_column = 0;
};

// Lookup columns edit through a list of the lookup's entries; text columns respect the field size.
class DataSetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// First, previous, next and last row of a data source.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    QToolButton* firstButton() const { return m_buttons[0]; }
    QToolButton* priorButton() const { return m_buttons[1]; }
    QToolButton* nextButton() const { return m_buttons[2]; }
    QToolButton* lastButton() const { return m_buttons[3]; }
    void setHints(const QStringList& hints);

private:
    void refresh();
    QPointer<DataSource> m_source;
    QToolButton* m_buttons[4];
};
