// The client picker (TFrmConsPacientes) of the register and the workspace.
#pragma once

#include "platform/controls/WidgetsOnFirstShow.h"
#include "registers/Consulta.h"

#include <functional>

class Database;
class DataSource;
class DBGrid;
class MaskEdit;
class Query;
class QLabel;
class QPushButton;

// The client picker: lists every client at once, narrows the list on every change of the search
// text; the arrow keys in the search box move the highlighted client, and Enter (in the box or the
// list) or a double-click picks. The picked()
// signal tells the caller that a pick was made (also when the list was empty).
class TFrmConsPacientes : public WidgetsMadeOnFirstShow<TFrmConsulta>
{
    Q_OBJECT
public:
    // `showRegister` shows the client register for "Cadastrar Novo"; without one a register window
    // is made for the occasion.
    explicit TFrmConsPacientes(Database& db, QWidget* parent = nullptr,
                               std::function<void()> showRegister = {});
    ~TFrmConsPacientes() override;

    QLabel* Label1 = nullptr;
    MaskEdit* EdNome = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* BtCadastrar = nullptr;
    Query* Query1;
    DataSource* DsQuery;

protected:
    void FormDblClick() override;
    void showEvent(QShowEvent* event) override;
    void searchBoxEnter() override;

private:
    // The search box, the list and the register's button; under WidgetsOnFirstShow when the window
    // is first shown.
    void buildWidgets() override;
    void search();
    Database& m_db;
    std::function<void()> m_showRegister;
};
