// The client query of the client register (TFrmConsClientes).
#pragma once

#include "registers/Consulta.h"

#include <optional>

class Database;
class DataSource;
class DBGrid;
class MaskEdit;
class Query;
class QLabel;

// The client query of the client register: the user types the beginning of the words of a name and
// asks for the search (Enter or "&Consultar"); Enter on a list that shows what was typed, Enter in
// the list or a double-click picks.
class TFrmConsClientes : public TFrmConsulta
{
    Q_OBJECT
public:
    explicit TFrmConsClientes(Database& db, QWidget* parent = nullptr);

    QLabel* Label1;
    MaskEdit* EdNome;
    QLabel* Label2;
    DBGrid* DBGrid1;
    Query* Query1;
    DataSource* DsQuery;

protected:
    void BtConsultarClick() override;
    void FormDblClick() override;
    void searchBoxEnter() override;
    void showEvent(QShowEvent* event) override;

private:
    // The text of the last search, if any.
    std::optional<QString> m_searched;
};
