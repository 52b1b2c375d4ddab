// The client register window (TFrmCadPacientes): clients and their contacts.
#pragma once

#include "data/ContactSnapshot.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "registers/Cadastro.h"

#include <QDate>

class Database;
class DataSource;
class DateMaskEdit;
class DBComboBox;
class DBEdit;
class DBGrid;
class QLabel;
class QMenu;
class QPushButton;

// The client register: adds, changes and deletes clients with their contacts. The date of birth is
// kept as text in Empresa and the age is computed from it against the "Data:" box, which holds the
// date on which the window was created (program start) unless the user changes it.
class TFrmCadPacientes : public WidgetsMadeOnFirstShow<TFrmCadastro>
{
    Q_OBJECT
public:
    explicit TFrmCadPacientes(Database& db, QWidget* parent = nullptr);
    ~TFrmCadPacientes() override;

    // Computes the age from "Nascimento:" and "Data:" into Idade and stores the birth text in Empresa
    // (while the client row is being inserted or changed). Raises the invalid-date error.
    void ConfereIdade();

    Table* TbClientes;
    Table* TbContatos;
    Table* TbTipos;
    Table* TbAvaliador;
    DataSource* DsCliente;
    DataSource* DsContatos;

    DBEdit* EdCodigo = nullptr;
    DBEdit* EdNome = nullptr;
    DateMaskEdit* EdNascimento = nullptr;
    DBComboBox* CbSexo = nullptr;
    DBComboBox* CbAptidao = nullptr;
    DBEdit* EdEndereco = nullptr;
    DBEdit* EdBairro = nullptr;
    DBEdit* EdCidade = nullptr;
    DBEdit* EdUF = nullptr;
    DBEdit* EdCEP = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QPushButton* BtNovoContato = nullptr;
    QPushButton* BtExcluirContato = nullptr;
    DBEdit* EdIdade = nullptr;
    DateMaskEdit* EdData = nullptr;
    QMenu* PopupMenu1 = nullptr;

    static QString ageZeroMessage();
    static QString ageRangeMessage();

protected:
    Table* mainTable() const override { return TbClientes; }
    QList<DataSource*> dataSources() const override;
    int pickRecord() override;
    void openTables() override;
    void closeTables() override;
    void operationStarted() override;
    void cleanUp() override;
    bool removeRecord() override;

    void BtIncluirClick() override;
    void BtAlterarClick() override;
    void BtConfirmarClick() override;
    void BtCancelarClick() override;

private:
    // The fields and the contacts' list; under WidgetsOnFirstShow when the window is first shown.
    void buildWidgets() override;
    void EdNascimentoExit();
    void EdIdadeExit();
    void contactInclude();
    void contactChange();
    void contactDelete();
    void followState();

    Database& m_db;
    const QDate m_created = QDate::currentDate(); // the "Data:" box's first date
    // The client's contacts when the operation started, for Cancelar.
    ContactSnapshot m_contactsBefore;
};
