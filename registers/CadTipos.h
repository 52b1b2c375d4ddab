// The contact types window (TFrmCadTipos).
#pragma once

#include "platform/controls/WidgetsOnFirstShow.h"

#include <QDialog>

class Database;
class DataSource;
class DBGrid;
class DBNavigator;
class QFrame;
class QPushButton;
class Table;

// The contact types: a grid editor over Tipos.db. Typing goes into the name column; Enter on the name
// column moves to the next row, or opens a new one at the end of the table; "&Incluir" opens a new
// row to type in; "&Sair" saves the row being typed.
class TFrmCadTipos : public WidgetsMadeOnFirstShow<QDialog>
{
    Q_OBJECT
public:
    explicit TFrmCadTipos(Database& db, QWidget* parent = nullptr);
    ~TFrmCadTipos() override;

    Table* TbTipos;
    DataSource* DsTipos;
    DBGrid* DBGrid1 = nullptr;
    QFrame* Panel1 = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    QPushButton* BtIncluir = nullptr;
    QPushButton* BtExcluir = nullptr;
    QPushButton* BtSair = nullptr;

    static QColor codeColor();

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The grid and the button strip; under WidgetsOnFirstShow when the window is first shown.
    void buildWidgets() override;
    void DBGrid1KeyEnter();
    // Typing starts in the name column: the code is the database's, and an empty list gets its
    // first row.
    void typingStarts();
    void BtIncluirClick();
    void BtExcluirClick();
    // Saves the row being typed; a new row left empty is dropped instead.
    void saveTyped();
    bool atEnd() const;

    bool m_pastEnd = false;
    int m_pastEndRow = -1;
    bool m_open = false;
};
