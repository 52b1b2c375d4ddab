// The base of the record windows (TFrmCadastro): the Idle and Pending operation buttons.
#pragma once

#include <QDialog>

class DataSource;
class QFrame;
class QPushButton;
class Table;

// The base record window: a framed area for the record's fields above a strip of six operation
// buttons. Idle: Incluir, Alterar and Excluir enabled, the data sources disabled so the fields show
// nothing. Pending: Confirmar and Cancelar enabled, the fields show the row being inserted, changed
// or about to be deleted. The window cannot be closed while Pending, and Enter moves to the next
// control as Tab does.
class TFrmCadastro : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCadastro(QWidget* parent = nullptr);
    ~TFrmCadastro() override;

    // Inverts the enabled flag of the five operation buttons and of the data sources.
    void Restaura();
    bool isPending() const;

    // The pending operation: 'I' insert, 'A' change, 'E' delete.
    char Operacao = ' ';

    QFrame* Panel1; // the record's fields
    QFrame* Panel2; // the button strip
    QPushButton* BtIncluir;
    QPushButton* BtAlterar;
    QPushButton* BtExcluir;
    QPushButton* BtConfirmar;
    QPushButton* BtCancelar;
    QPushButton* BtSair;

    static QString closeRefusedMessage();

public Q_SLOTS:
    void done(int result) override;

protected:
    // What a derived window provides.
    virtual Table* mainTable() const = 0;
    virtual QList<DataSource*> dataSources() const = 0;
    // Runs the pick protocol with the window's query window; returns the code picked or 0.
    virtual int pickRecord() = 0;
    virtual void openTables() = 0;
    virtual void closeTables() = 0;
    // Runs when an operation has started (Incluir, Alterar or Excluir made the window Pending).
    virtual void operationStarted() {}
    // Runs when an operation ends (Confirmar, Cancelar).
    virtual void cleanUp() {}
    // Confirmar of a deletion: deletes the row shown; false when nothing was deleted and the
    // operation stays pending.
    virtual bool removeRecord();

    virtual void BtIncluirClick();
    virtual void BtAlterarClick();
    virtual void BtExcluirClick();
    virtual void BtConfirmarClick();
    virtual void BtCancelarClick();

    // Positions the main table on the picked code; says so and returns false when no row has it (any
    // more).
    bool positionOnPicked(int code);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void checkStillPicked() const;
    int m_picked = 0;
    bool m_tablesOpen = false;
};
