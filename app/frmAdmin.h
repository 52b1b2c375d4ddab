// The administration window (TfrmAdm), opened with Ctrl+Shift+I behind the access code.
#pragma once

#include "platform/controls/WidgetsOnFirstShow.h"
#include "platform/dataset/Database.h"

#include <QDialog>

class InstallationSettings;
class QPushButton;
class QTableWidget;

// The restricted administration area: asks for the access code every time it is shown (a wrong
// code ends the program) and can delete every client with everything kept under the clients. On a
// shared server it also lists the workstations holding records in editing and can free the records
// of one that stopped answering.
class TfrmAdm : public WidgetsMadeOnFirstShow<QDialog>
{
public:
    TfrmAdm(Database& db, const InstallationSettings& settings, QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr;        // "Excluir todos os Clientes"
    QPushButton* BtnErrosMedida = nullptr; // the error of each measure in the comparison of exams
    QTableWidget* GridBloqueios = nullptr; // workstations holding records
    QPushButton* BtnAtualizar = nullptr;
    QPushButton* BtnLiberar = nullptr;
    bool accessGranted() const { return m_granted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The picture, the sections and their buttons; under WidgetsOnFirstShow when the window is first
    // shown.
    void buildWidgets() override;
    void FormShow();
    void Button1Click();
    void BtnErrosMedidaClick();
    void showLockSessions();
    void BtnLiberarClick();

    Database& m_db;
    const InstallationSettings& m_settings;
    bool m_granted = false;
    QList<RowLockSession> m_sessions;
};
