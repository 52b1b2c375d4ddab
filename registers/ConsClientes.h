// The client query of the client register (TFrmConsClientes).
#pragma once

#include "registers/Consulta.h"

class Database;
class DataSource;
class DBGrid;
class MaskEdit;
class Query;
class QLabel;

// The client query of the client register: the user types the beginning of a name and asks for the
// search; a double-click picks.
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
};
